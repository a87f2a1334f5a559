"""The comparison of a frame with the command line's CSV of the same run."""

from pathlib import Path

import numpy as np
import pandas as pd

# The CSV the command line writes for the comparison: every column of the
# frame, ISO dates, values as "%.4f".
CSV_KEYS = {
    "OutputFmt": "Symbol,Date,Time,Open,High,Low,Close,Volume,OpenInt",
    "DateFormat": "YYYY-MM-DD",
    "Quote": "NONE",
}
CSV_NAMES = ["symbol", "date", "time", "open", "high", "low", "close", "volume", "open_interest"]
VALUES = ["open", "high", "low", "close", "open_interest"]


def read_cli_csv(path: Path) -> pd.DataFrame:
    return pd.read_csv(
        path, header=None, names=CSV_NAMES, dtype=str, keep_default_na=False, na_filter=False, encoding="cp1252"
    )


def assert_frame_is_csv(frame: pd.DataFrame, csv: pd.DataFrame) -> None:
    """Row by row: the same symbols, days and times, each value as the CSV
    writes it, NaN where the CSV has 0.0000, volumes exact."""
    assert len(frame) == len(csv)
    assert frame["symbol"].dtype == "category"
    assert frame["date"].dtype == "datetime64[ns]"
    assert frame["volume"].dtype == np.int64
    assert (frame["symbol"].astype(str).to_numpy() == csv["symbol"].to_numpy()).all()
    times = csv["time"].where(csv["time"] != "", "00:00:00")
    # A date that is none (a download's 03/75/32) is NaT in the frame.
    stamps = pd.to_datetime(csv["date"] + " " + times, format="%Y-%m-%d %H:%M:%S", errors="coerce")
    assert (frame["date"].isna().to_numpy() == stamps.isna().to_numpy()).all()
    known = stamps.notna().to_numpy()
    assert (frame["date"].to_numpy()[known] == stamps.to_numpy()[known]).all()
    for column in VALUES:
        values = frame[column].to_numpy()
        missing = np.isnan(values)
        assert (csv[column].to_numpy()[missing] == "0.0000").all(), column
        written = np.char.mod("%.4f", values[~missing])
        assert (written == csv[column].to_numpy()[~missing]).all(), column
    assert (frame["volume"].to_numpy() == csv["volume"].astype(np.int64).to_numpy()).all()


def assert_missing_where_not_stored(frame: pd.DataFrame, listing: pd.DataFrame) -> None:
    """NaN exactly in the values that the listing's field letters leave out."""
    letters = {"open": "O", "high": "H", "low": "L", "close": "C", "open_interest": "I"}
    fields = listing.groupby("symbol")["fields"].agg("".join)
    stored = frame["symbol"].astype(str).map(fields)
    assert not stored.isna().any()
    for column, letter in letters.items():
        expected_missing = ~stored.str.contains(letter, regex=False).to_numpy()
        assert (frame[column].isna().to_numpy() == expected_missing).all(), column
