"""Every real MetaStock directory read into a frame equals the command
line's CSV of it."""

import re
import subprocess
import warnings

import pandas as pd
import pytest

import qrfx
from conftest import run_cli
from frame_check import CSV_KEYS, assert_frame_is_csv, assert_missing_where_not_stored, read_cli_csv

WHOLE_HISTORY = {"BegDate": "01/01/1900", "EndDate": "12/31/2099"}

# directory, tickers (None for all), the MetaStock error the run ends with,
# rows and symbols (as an independent decoder counted them)
CASES = [
    ("gityoav", ["TU2__1990U", "HO2__2024Z"], 0, 62 + 251, 2),
    ("gityoav", None, 16, 62 + 251, 2),  # 127 of 128 price files are missing
    ("asx", None, 0, 359631, 215),
    ("okomarov", None, 0, 48555, 462),
    ("okomarov_intraday", None, 0, 64885, 1),
    ("equis_a", None, 0, 11331, 2833),
    ("equis_b", None, 0, 6, 4),
    ("bbfinance", None, 0, 59, 40),
    ("mininge", None, 0, 91956, 25),
    ("stooq", None, 0, 2, 1),
    ("hang_seng_mini", None, 0, 21592, 266),
    ("micro_bitcoin", None, 0, 2579, 26),
]


@pytest.mark.parametrize("name,tickers,error,rows,symbols", CASES, ids=[f"{c[0]}-{i}" for i, c in enumerate(CASES)])
def test_frame_equals_cli_csv(realdata, qrfx_binary, tmp_path, name, tickers, error, rows, symbols):
    folder = realdata[name]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        frame = qrfx.read_metastock(folder, symbols=tickers)
    notes = [str(w.message) for w in caught if issubclass(w.category, qrfx.Note)]
    if error:
        # The damaged or missing price files are warned about; the rest comes back.
        assert any(n.startswith("ERROR: ") for n in notes)
    assert len(frame) == rows
    assert frame["symbol"].nunique() == symbols

    settings = {"Service": "METASTOCK", "ServiceDir": folder, "OutputData": tmp_path / "out.csv"}
    settings.update(WHOLE_HISTORY)
    settings.update(CSV_KEYS)
    if tickers:
        (tmp_path / "tickers.txt").write_text("".join(t + "\r\n" for t in tickers))
        settings["TickData"] = tmp_path / "tickers.txt"
    cli = run_cli(qrfx_binary, tmp_path, settings)
    assert cli.returncode == error, cli.stdout
    assert_frame_is_csv(frame, read_cli_csv(tmp_path / "out.csv"))
    assert_missing_where_not_stored(frame, qrfx.list_database(folder))


@pytest.mark.parametrize("name", ["equis_a", "asx", "okomarov_intraday"])
def test_threads_give_the_same_frame(realdata, name):
    one = qrfx.read_metastock(realdata[name], jobs=1)
    many = qrfx.read_metastock(realdata[name], jobs=8)
    pd.testing.assert_frame_equal(one, many)


@pytest.mark.parametrize("name", ["okomarov", "equis_a", "bbfinance"])
def test_listing_equals_cli_listing(realdata, qrfx_binary, tmp_path, name):
    listing = qrfx.list_database(realdata[name])
    cli = subprocess.run(
        [str(qrfx_binary), "--list-database", str(realdata[name])], cwd=tmp_path, capture_output=True, check=True
    )
    lines = cli.stdout.decode("utf-8").splitlines()
    table = [line for line in lines if re.match(r" *\d+  F\d+\.", line)]
    assert len(table) == len(listing)
    for line, row in zip(table, listing.itertuples()):
        # Index, file, ticker, period, fields, records, first, last: the
        # ticker is the one column that may hold a blank, so it is taken by position.
        assert line[7:17].strip() == row.file
        assert line[18:33].rstrip() == row.symbol or len(row.symbol) >= 15
        parts = line[34:].split(None, 5)
        assert parts[0] == row.period
        assert parts[1] == row.fields
        state = parts[2]
        if row.state == "ok":
            assert state == str(row.records)
        else:
            assert state.startswith(row.state)
        first = "-" if pd.isna(row.first) else row.first.strftime("%Y-%m-%d")
        last = "-" if pd.isna(row.last) else row.last.strftime("%Y-%m-%d")
        assert parts[3:5] == [first, last] or state.startswith("short")
