"""The module on the small fixtures: each source against the command line,
dates, tickers and frequency, errors and notes, and convert."""

import datetime
import warnings

import pandas as pd
import pytest

import qrfx
from conftest import run_cli
from frame_check import CSV_KEYS, assert_frame_is_csv, read_cli_csv

WHOLE_HISTORY = {"BegDate": "01/01/1900", "EndDate": "12/31/2099"}


def notes_of(call):
    """What call returns, and the texts of the qrfx.Note warnings it gave."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = call()
    return result, [str(w.message) for w in caught if issubclass(w.category, qrfx.Note)]


def cli_csv(binary, folder, settings, drives=None):
    settings = dict(settings, OutputData=folder / "cli.csv", **CSV_KEYS)
    run = run_cli(binary, folder, settings, drives)
    return run.returncode, read_cli_csv(folder / "cli.csv")


# What each source's frame is read with, and the same run's keys for the command line.
SOURCES = [
    (
        "metastock_daily",
        lambda d: qrfx.read_metastock(d / "mstock", frequency="W"),
        lambda d: {"Service": "METASTOCK", "ServiceDir": d / "mstock", "Frequency": "W", **WHOLE_HISTORY},
        None,
    ),
    (
        "metastock_daily",
        lambda d: qrfx.read_metastock(d / "mstock", symbols=["dell", "IBM"], start="1996-02-01", frequency="M"),
        lambda d: {
            "Service": "METASTOCK",
            "ServiceDir": d / "mstock",
            "TickData": d / "tickers.txt",
            "BegDate": "02/01/1996",
            "EndDate": "12/31/2099",
            "Frequency": "M",
        },
        None,
    ),
    (
        "telechart_telefile",
        lambda d: qrfx.read_telechart("C:\\TC2000", start=datetime.date(1996, 3, 14), drives={"C": d}),
        lambda d: {"Service": "TELECHART", "ServiceDir": "C:\\TC2000", "BegDate": "03/14/1996", "EndDate": "12/31/2099"},
        lambda d: {"C": d},
    ),
    (
        "prodigy_closing",
        lambda d: qrfx.read(Service="PRODIGY", DnldData=d / "CLOSING.CSV", BegDate="01/01/93"),
        lambda d: {"Service": "PRODIGY", "DnldData": d / "CLOSING.CSV", "BegDate": "01/01/93"},
        None,
    ),
]


@pytest.mark.parametrize("fixture,read,keys,drives", SOURCES, ids=[f"{s[0]}-{i}" for i, s in enumerate(SOURCES)])
def test_source_equals_cli_csv(qrfx_binary, fixture_dir, fixture, read, keys, drives):
    folder = fixture_dir(fixture)
    if fixture == "metastock_daily":
        (folder / "tickers.txt").write_text("dell\r\nIBM\r\n")
    frame = read(folder)
    status, csv = cli_csv(qrfx_binary, folder, keys(folder), drives(folder) if drives else None)
    assert status == 0
    assert len(frame) > 0
    assert_frame_is_csv(frame, csv)


def test_download_in_blocks_on_threads(qrfx_binary, tmp_path):
    # A download of several blocks, read on one thread and on many.
    symbols = ["CCBF", "intc", "CPL", "T", "GR"]
    lines = ["SYMBOL,CLOSE PRICE,DATE"]
    lines += [f"{symbols[i // 9 % 5]},{10 + i % 70} {i % 8}/8,06/{10 + i % 18}/96" for i in range(60000)]
    (tmp_path / "IN.CSV").write_text("\r\n".join(lines) + "\r\n")
    keys = {"Service": "PRODIGY", "DnldData": tmp_path / "IN.CSV", "BegDate": "01/01/96"}
    one = qrfx.read(jobs=1, **keys)
    many = qrfx.read(jobs=8, **keys)
    pd.testing.assert_frame_equal(one, many)
    status, csv = cli_csv(qrfx_binary, tmp_path, keys)
    assert status == 0 and len(one) == 60000
    assert_frame_is_csv(many, csv)


def test_missing_values_by_source(fixture_dir):
    daily = fixture_dir("metastock_daily")
    frame = qrfx.read_metastock(daily / "mstock")
    # CCBF stores no open and no open interest, DELL no open interest, IBM all.
    by_symbol = frame.groupby("symbol", observed=True)[["open", "open_interest"]].apply(lambda g: g.isna().all())
    assert by_symbol.loc["CCBF"].tolist() == [True, True]
    assert by_symbol.loc["DELL"].tolist() == [False, True]
    assert by_symbol.loc["IBM"].tolist() == [False, False]
    tele = fixture_dir("telechart_telefile")
    tc = qrfx.read_telechart("C:\\TC2000", start="1996-03-14", drives={"C": tele})
    assert tc["open_interest"].isna().all() and not tc["open"].isna().any()
    prodigy = qrfx.read(Service="PRODIGY", DnldData=fixture_dir("prodigy_closing") / "CLOSING.CSV")
    assert prodigy["open"].isna().all() and not prodigy["close"].isna().any()
    # Its third line's date is none.
    assert prodigy["date"].isna().tolist() == [False, False, True]


@pytest.mark.parametrize(
    "start,end",
    [
        (datetime.date(1996, 1, 10), datetime.date(1996, 1, 16)),
        ("1996-01-10", "1996-01-16"),
        (pd.Timestamp("1996-01-10"), pd.Timestamp("1996-01-16 00:00")),
        (datetime.datetime(1996, 1, 10, 9, 30), "01/16/1996"),
    ],
)
def test_date_window(fixture_dir, start, end):
    frame = qrfx.read_metastock(fixture_dir("metastock_daily") / "mstock", start=start, end=end)
    assert frame["date"].min() == pd.Timestamp("1996-01-10")
    assert frame["date"].max() == pd.Timestamp("1996-01-16")
    assert set(frame["symbol"]) == {"IBM", "CCBF", "DELL", "KO"}


def test_damaged_price_file_warns_and_returns_the_rest(qrfx_binary, fixture_dir):
    folder = fixture_dir("fault_db_metastock_cut_dat")
    frame, notes = notes_of(lambda: qrfx.read_metastock(folder / "MStock"))
    assert "ERROR: attempt to read past end of file" in notes
    assert set(frame["symbol"]) == {"IBM", "CCBF", "DELL", "AAPL", "KO"}
    status, csv = cli_csv(qrfx_binary, folder, {"Service": "METASTOCK", "ServiceDir": folder / "MStock", **WHOLE_HISTORY})
    assert status == 14
    assert_frame_is_csv(frame, csv)


@pytest.mark.parametrize(
    "call,status,message",
    [
        (lambda d: qrfx.read_metastock(d / "nothing"), 2, "ERROR: can't open MASTER file"),
        (lambda d: qrfx.read(Service="NOSUCH", DnldData=d / "run.par"), 1, "Invalid/Undefined Parameter:Service Name"),
        (lambda d: qrfx.read(Service="PRODIGY"), 1, "Invalid/Undefined Parameter:Dnld Data"),
        (lambda d: qrfx.read(Service="PRODIGY", DnldData=d / "missing.csv"), 2, None),
        (lambda d: qrfx.list_database(d / "nothing"), 2, "ERROR: can't open MASTER file"),
    ],
)
def test_errors_raise(fixture_dir, call, status, message):
    folder = fixture_dir("metastock_daily")
    with pytest.raises(qrfx.Error) as raised:
        call(folder)
    assert raised.value.status == status
    if message is not None:
        assert raised.value.message == message
    else:
        assert raised.value.message.startswith("Can't Process File:")


def test_notes_warn(fixture_dir):
    folder = fixture_dir("metastock_daily")
    frame, notes = notes_of(lambda: qrfx.read_metastock(folder / "mstock", symbols=["IBM", "", "NOPE", "ko"], Bogus="1"))
    assert set(frame["symbol"]) == {"IBM", "KO"}
    assert any('unknown key "Bogus"' in n for n in notes)
    assert any("NOPE" in n for n in notes)
    _, quiet = notes_of(lambda: qrfx.read_metastock(folder / "mstock"))
    assert quiet == []
    # A note points at the line that called the module.
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        qrfx.read_metastock(folder / "mstock", Bogus="1")
    assert [w.filename for w in caught] == [__file__]


def test_read_refuses_an_output_file(fixture_dir):
    with pytest.raises(ValueError):
        qrfx.read(Service="METASTOCK", ServiceDir=fixture_dir("metastock_daily"), OutputData="x.csv")


def test_convert_writes_what_the_command_line_writes(qrfx_binary, fixture_dir):
    folder = fixture_dir("metastock_daily")
    keys = {"Service": "METASTOCK", "ServiceDir": folder / "mstock", "BegDate": "01/10/96", "EndDate": "01/16/96"}
    result = qrfx.convert(OutputData=folder / "py.csv", **keys)
    assert (result.status, result.status_line, result.exit_status) == (0, "0 No errors.", 0)
    assert "Conversion complete." in result.report
    assert run_cli(qrfx_binary, folder, dict(keys, OutputData=folder / "cli.csv")).returncode == 0
    assert (folder / "py.csv").read_bytes() == (folder / "cli.csv").read_bytes()

    failed, notes = notes_of(lambda: qrfx.convert(Service="METASTOCK", ServiceDir=folder / "none", OutputData=folder / "f.csv"))
    assert (failed.status, failed.message, failed.exit_status) == (2, "ERROR: can't open MASTER file", 8)
    assert "ERROR: can't open MASTER file" in notes
