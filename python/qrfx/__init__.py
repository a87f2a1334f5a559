"""Stock prices from MetaStock and TeleChart directories and online-service
downloads, straight into pandas DataFrames.

The converter itself runs underneath: every function takes the parameter
keys a parameter file or ``qrfx --set`` takes, reads on every core, and
gives back what the command line would have written.

>>> import qrfx
>>> prices = qrfx.read_metastock("data/mstock", start="1996-01-01")
>>> prices.groupby("symbol").close.last()
"""

from __future__ import annotations

import datetime as _dt
import os
import sys
import tempfile
import warnings
from typing import Any, Iterable, NamedTuple, Optional, Union

import numpy as np
import pandas as pd

from . import _qrfx

__all__ = [
    "Error",
    "Note",
    "ConvertResult",
    "read_metastock",
    "read_telechart",
    "list_database",
    "read",
    "convert",
]

DateLike = Union[_dt.date, str, pd.Timestamp, None]

COLUMNS = ["symbol", "date", "open", "high", "low", "close", "volume", "open_interest"]


class Error(Exception):
    """A run that failed: ``status`` and ``message`` as the status file says them."""

    def __init__(self, status: int, message: str, notes: Iterable[str] = ()):
        self.status = status
        self.message = message
        self.notes = list(notes)
        text = f"{status} {message}"
        if self.notes:
            text += " (" + "; ".join(self.notes) + ")"
        super().__init__(text)


class Note(UserWarning):
    """What a run noted without stopping: an unknown key, a damaged price file..."""


class ConvertResult(NamedTuple):
    """The outcome of :func:`convert`."""

    status: int  #: 0, or the status code the status file gets
    message: str  #: the status file's message ("No errors." when all went well)
    report: str  #: the text the run shows in its window
    notes: list  #: the run's notes
    exit_status: int  #: what the command line would exit with

    @property
    def status_line(self) -> str:
        """The line the status file gets."""
        return f"{self.status} {self.message}"


def _date_text(value: DateLike) -> str:
    """A date as mm/dd/yyyy, the four-digit year keeping its century."""
    stamp = pd.Timestamp(value)
    return f"{stamp.month:02d}/{stamp.day:02d}/{stamp.year:04d}"


def _key_value(value: Any) -> str:
    if isinstance(value, (_dt.date, pd.Timestamp)):
        return _date_text(value)
    if isinstance(value, os.PathLike):
        return os.fspath(value)
    if isinstance(value, (list, tuple)):
        return ",".join(str(v) for v in value)
    return str(value)


def _settings(keys: dict) -> list:
    return [(str(k), _key_value(v)) for k, v in keys.items() if v is not None]


def _report_text(raw: bytes) -> str:
    return raw.decode("cp1252", errors="replace")


def _outside_level() -> int:
    """The stacklevel of warnings.warn, called from the caller of this, that
    names the first frame outside this module: the user's call."""
    level, frame = 2, sys._getframe(2)
    while frame is not None and frame.f_globals.get("__name__") == __name__:
        level, frame = level + 1, frame.f_back
    return level


def _warn_notes(outcome: dict) -> None:
    level = _outside_level()
    for note in outcome["notes"]:
        warnings.warn(note, Note, stacklevel=level)
    # MetaStock file errors are shown as lines of the report.
    for line in _report_text(outcome["report"]).splitlines():
        if line.startswith("ERROR: "):
            warnings.warn(line, Note, stacklevel=level)


def _frame(outcome: dict) -> pd.DataFrame:
    columns = outcome["columns"]
    categories = pd.Index(outcome["symbols"], dtype=object)
    symbol = pd.Categorical.from_codes(columns["symbol"], categories=categories)
    data = {"symbol": symbol}
    for name in COLUMNS[1:]:
        data[name] = columns[name]
    return pd.DataFrame(data, copy=False)


def _drives(drives: Optional[dict]) -> list:
    return [(str(letter), os.fspath(folder)) for letter, folder in (drives or {}).items()]


def _run_prices(keys: dict, jobs: Optional[int], drives: Optional[dict]) -> pd.DataFrame:
    settings = _settings(keys)
    if any(k.lower() == "outputdata" for k, _ in settings):
        raise ValueError("the prices are returned: OutputData belongs to qrfx.convert")
    outcome = _qrfx.run(settings, _drives(drives), jobs or 0, True)
    frame = _frame(outcome)
    if outcome["status"] != 0:
        # A damaged price file ends only its own security, as on the command
        # line: the rest is returned with a warning.
        if outcome["error_number"] == 0 or len(frame) == 0:
            raise Error(outcome["status"], outcome["message"], outcome["notes"])
    _warn_notes(outcome)
    return frame


def _read_database(service: str, path, symbols, start, end, frequency, jobs, drives, keys) -> pd.DataFrame:
    settings = {
        "Service": service,
        "ServiceDir": os.fspath(path),
        # Without dates a run takes today; a frame wants the whole history.
        "BegDate": _date_text(start) if start is not None else "01/01/1900",
        "EndDate": _date_text(end) if end is not None else "12/31/2099",
        "Frequency": frequency,
    }
    settings.update(keys)
    if symbols is None:
        return _run_prices(settings, jobs, drives)
    if isinstance(symbols, str):
        symbols = [symbols]
    with tempfile.TemporaryDirectory(prefix="qrfx-") as folder:
        tickers = os.path.join(folder, "tickers.txt")
        with open(tickers, "w", encoding="cp1252", newline="\r\n") as f:
            # An empty line would end the list: blank tickers are left out.
            for symbol in symbols:
                for ticker in str(symbol).splitlines():
                    if ticker.strip():
                        f.write(f"{ticker.strip()}\n")
        settings["TickData"] = tickers
        return _run_prices(settings, jobs, drives)


def read_metastock(
    path: Union[str, os.PathLike],
    symbols: Union[str, Iterable[str], None] = None,
    start: DateLike = None,
    end: DateLike = None,
    frequency: str = "D",
    jobs: Optional[int] = None,
    drives: Optional[dict] = None,
    **keys: Any,
) -> pd.DataFrame:
    """The prices of a MetaStock directory as a DataFrame.

    path       the directory holding MASTER (or EMASTER/XMASTER), or its parent
               with a DATA folder
    symbols    the tickers to read (as a TickData list takes them); all when None
    start, end the first and last day (datetime.date, "YYYY-MM-DD" strings or
               pandas timestamps); the whole history when None
    frequency  "D" daily, "W" weekly, "M" monthly bars
    jobs       worker threads; every core when None
    drives     DOS drive letters and the folders they stand for, as --drive
               maps them ({"C": "/srv/dos"}); every letter stands for / otherwise
    keys       further parameter keys, as ``qrfx --set`` takes them (VolumeDiv=...)

    Columns: symbol (category), date (datetime64, with the time of intraday
    bars), open, high, low, close (float64, NaN where the issue stores no
    such value), volume (int64, exact), open_interest (float64, NaN where
    not stored). A damaged price file is warned about (qrfx.Note) and the
    other securities are returned; a directory that cannot be read raises
    qrfx.Error.
    """
    return _read_database("METASTOCK", path, symbols, start, end, frequency, jobs, drives, keys)


def read_telechart(
    path: Union[str, os.PathLike],
    symbols: Union[str, Iterable[str], None] = None,
    start: DateLike = None,
    end: DateLike = None,
    frequency: str = "D",
    jobs: Optional[int] = None,
    drives: Optional[dict] = None,
    **keys: Any,
) -> pd.DataFrame:
    """The prices of a TeleChart 2000 directory as a DataFrame.

    Arguments and columns as :func:`read_metastock`; TeleChart stores no open
    interest, so that column is NaN. Volumes are divided by 100 unless
    VolumeDiv says otherwise, as the command line divides them.
    """
    return _read_database("TELECHART", path, symbols, start, end, frequency, jobs, drives, keys)


def read(jobs: Optional[int] = None, drives: Optional[dict] = None, **keys: Any) -> pd.DataFrame:
    """Runs any service with parameter keys as ``--set`` takes them and
    returns its prices as a DataFrame (columns as :func:`read_metastock`).

    >>> qrfx.read(Service="PRODIGY", DnldData="q.csv", BegDate="01/02/96")

    The online services store no open price and no open interest: those
    columns are NaN. Dates missing from a download come from BegDate, as on
    the command line.
    """
    return _run_prices(keys, jobs, drives)


def convert(jobs: Optional[int] = None, drives: Optional[dict] = None, **keys: Any) -> ConvertResult:
    """Runs a whole conversion as the command line does, OutputData and all,
    and returns its status line, report and notes (the notes are also warned
    about as qrfx.Note). A failed run is returned, not raised: look at
    ``result.status``.

    >>> qrfx.convert(Service="METASTOCK", ServiceDir="data", OutputData="out.csv")
    """
    outcome = _qrfx.run(_settings(keys), _drives(drives), jobs or 0, False)
    _warn_notes(outcome)
    exit_status = outcome["error_number"] or outcome["status"]
    return ConvertResult(
        outcome["status"], outcome["message"], _report_text(outcome["report"]), list(outcome["notes"]), exit_status
    )


def list_database(path: Union[str, os.PathLike], drives: Optional[dict] = None) -> pd.DataFrame:
    """The issues of a MetaStock directory, as ``qrfx --list-database`` lists
    them: symbol, name, period (D, W, M, I...), fields (the stored values,
    one letter each of DTOHLCVI), first and last day, records (what the price
    file announces, or holds when it is short), state ("ok", "short",
    "missing" or "bad number") and the price file's name.
    """
    listing = _qrfx.list_metastock(os.fspath(path), _drives(drives))
    rows = []
    for symbol, name, period, fields, first, last, state, file in listing["rows"]:
        records = pd.NA
        if state.isdigit():
            records, state = int(state), "ok"
        elif state.startswith("short "):
            records, state = int(state.split()[1].split("/")[0]), "short"
        day = lambda d: pd.Timestamp(*d) if d is not None else pd.NaT  # noqa: E731
        rows.append((symbol, name, period, fields, day(first), day(last), records, state, file))
    if listing["error_number"] != 0:
        if not rows:
            raise Error(2, listing["message"])
        warnings.warn(listing["message"], Note, stacklevel=_outside_level())
    frame = pd.DataFrame(
        rows, columns=["symbol", "name", "period", "fields", "first", "last", "records", "state", "file"]
    )
    frame["records"] = frame["records"].astype("Int64")
    frame["first"] = pd.to_datetime(frame["first"])
    frame["last"] = pd.to_datetime(frame["last"])
    return frame
