#!/usr/bin/env python3
"""The Python module beside the command line and the pure-Python MetaStock
readers, on the real directories of ../shared/realdata.

    QRFX_BUILD_DIR=build/release    where the module and the program are
    QRFX_REALDATA=...               the real data (default ../shared/realdata)
    QRFX_BENCH_DIR=...              where the archives are unpacked (default a
                                    temporary folder)
    QRFX_BENCH_RUNS=5               runs per reader (medians are shown)
    QRFX_PY_READERS=/path           a folder with a checkout of each reader to
                                    compare with, by name: metastock2pd
                                    (gityoav/metastock2pd), metastock
                                    (traderjoe1968/metastock), ms2txt
                                    (themech/ms2txt); a missing one is
                                    skipped with a message

A reader that reads fewer prices than qrfx (ms2txt reads EMASTER alone) is
compared per price: "x" is its time per price over the module's.

Targets: read_metastock at least 50 times faster than the fastest reader on
okomarov and equis_a, within 1.5 times the command line writing its CSV to
/dev/null, and a peak memory of at most twice the frame's own size.
This is a benchmark, not a test: it reports and does not fail.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
BUILD = ROOT / os.environ.get("QRFX_BUILD_DIR", "build/release")  # relative: from the checkout
REALDATA = Path(os.environ.get("QRFX_REALDATA", ROOT.parent / "shared" / "realdata"))
RUNS = int(os.environ.get("QRFX_BENCH_RUNS", "5"))
sys.path.insert(0, str(BUILD / "python"))

import pandas as pd  # noqa: E402

import qrfx  # noqa: E402


def unpack(where: Path) -> dict:
    atem = REALDATA / "rudimeier_atem" / "test"
    if not (where / "unpacked").exists():
        for archive in sorted(atem.glob("msdir_*.tar.xz")):
            with tarfile.open(archive) as tar:
                tar.extractall(where)
        with zipfile.ZipFile(REALDATA / "m-szalik_metastock-viewer" / "MetaStock.ASX-MiningA-D (invalid archive).zip") as z:
            z.extractall(where / "asx")
        (where / "unpacked").touch()
    return {
        "okomarov": REALDATA / "okomarov_metastockread" / "sampleData",
        "equis_a": where / "msdir_equis_a",
        "asx": where / "asx",
        "okomarov-intraday": REALDATA / "okomarov_metastockread" / "sampleData" / "Intraday",
        "mininge": where / "msdir_mininge",
        "hang-seng-mini": REALDATA / "traderjoe1968_metastock" / "Data" / "Futures" / "Contracts" / "Hang Seng Mini",
    }


def either_case(folder: Path, where: Path) -> Path:
    """A folder of links to the directory's files under lower- and
    upper-case names: the readers open "master" or "F1.DAT" as spelled."""
    linked = where / ("cased-" + folder.name.replace(" ", "_"))
    if not linked.exists():
        linked.mkdir()
        for entry in folder.iterdir():
            if entry.is_file():
                name = entry.name
                for name in {name.lower(), name.upper(), name[:1].upper() + name[1:].lower()}:
                    if not (linked / name).exists():
                        (linked / name).symlink_to(entry)
    return linked


def read_with_metastock2pd(folder: Path) -> int:
    import metastock2pd

    master = metastock2pd.metastock_read_master(str(folder))
    rows = 0
    for _, issue in master.iterrows():
        try:
            rows += len(metastock2pd.metastock_read(issue["filename"], issue["fields"]))
        except (OSError, ValueError, KeyError):
            pass
    return rows


def read_with_metastock(folder: Path) -> int:
    import metastock

    frames = metastock.MSDataFrame(str(folder) + "/")
    rows = 0
    for symbol in frames.getList():
        try:
            rows += len(frames.get(symbol))
        except Exception:  # a reader's own failure on one issue: the others go on
            pass
    return rows


def read_with_ms2txt(folder: Path) -> int:
    """ms2txt writes a text file per security into the folder it runs in."""
    with tempfile.TemporaryDirectory(prefix="ms2txt-") as run:
        work = Path(run) / "dir"
        shutil.copytree(folder, work, symlinks=True)
        script = Path(os.environ["QRFX_PY_READERS"]) / "ms2txt" / "ms2txt.py"
        subprocess.run([sys.executable, str(script), "--all", "-e", "cp1252"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Each file begins with a line of column names.
        return sum(max(0, len(f.read_bytes().splitlines()) - 1) for f in work.glob("*.TXT"))


PEERS = {
    "metastock2pd": ("src", read_with_metastock2pd),
    "metastock": ("src", read_with_metastock),
    "ms2txt": (".", read_with_ms2txt),  # run as a program: its own "metastock" package stays off sys.path
}


def median_seconds(call, runs=RUNS) -> float:
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def cli_seconds(folder: Path) -> float:
    args = [str(BUILD / "qrfx"), "--batch"]
    for key, value in [
        ("Service", "METASTOCK"),
        ("ServiceDir", str(folder)),
        ("OutputData", "/dev/null"),
        ("OutputFmt", "Symbol,Date,Time,Open,High,Low,Close,Volume,OpenInt"),
        ("BegDate", "01/01/1900"),
        ("EndDate", "12/31/2099"),
    ]:
        args += ["--set", f"{key}={value}"]
    return median_seconds(lambda: subprocess.run(args, stdout=subprocess.DEVNULL, check=False))


# The peak is reset after the imports and a reading of no security (which
# loads the code a reading runs), so that it is the reading's own: the
# resident size before it, the peak during it.
PEAK_PROGRAM = """
import sys, warnings
sys.path.insert(0, sys.argv[1])
import qrfx, pandas
with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    qrfx.read_metastock(sys.argv[2], symbols=["-"])
def status(key):
    for line in open("/proc/self/status"):
        if line.startswith(key + ":"):
            return int(line.split()[1])
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
before = status("VmRSS")
frame = qrfx.read_metastock(sys.argv[2])
print(before, status("VmHWM"), int(frame.memory_usage(deep=False).sum()))
"""


def peak_memory(folder: Path):
    """The reading's rise of the peak resident size and the frame's own
    size, in KB, measured in a fresh interpreter."""
    out = subprocess.run(
        [sys.executable, "-c", PEAK_PROGRAM, str(BUILD / "python"), str(folder)],
        capture_output=True,
        text=True,
        check=True,
    ).stdout.split()
    before, after, frame_bytes = (int(v) for v in out)
    return after - before, frame_bytes // 1024


def main() -> None:
    if not REALDATA.is_dir():
        print(f"python_bench: no real data at {REALDATA}", file=sys.stderr)
        sys.exit(1)
    where = Path(os.environ.get("QRFX_BENCH_DIR") or tempfile.mkdtemp(prefix="qrfx-pybench-"))
    where.mkdir(parents=True, exist_ok=True)
    dirs = unpack(where)
    readers_root = os.environ.get("QRFX_PY_READERS")
    peers = {}
    for name, (subdir, read) in PEERS.items():
        checkout = Path(readers_root) / name / subdir if readers_root else None
        if checkout is None or not checkout.is_dir():
            print(f"python_bench: reader {name} skipped: no checkout at $QRFX_PY_READERS/{name}")
            continue
        if name != "ms2txt":
            sys.path.insert(0, str(checkout))
        peers[name] = read

    print(f"== qrfx.read_metastock beside the command line and the Python readers ({RUNS} runs, medians)")
    header = f"{'directory':20} {'rows':>8} {'qrfx.py s':>10} {'cli s':>8} {'py/cli':>7} {'rise KB':>9} {'frame KB':>9} {'rise/frame':>10}"
    for name in peers:
        header += f" {name + ' s':>9} {'rows':>6} {'x':>7}"
    print(header)
    for label, folder in dirs.items():
        frame = qrfx.read_metastock(folder)
        ours = median_seconds(lambda: qrfx.read_metastock(folder))
        cli = cli_seconds(folder)
        rise, frame_kb = peak_memory(folder)
        line = (
            f"{label:20} {len(frame):8} {ours:10.4f} {cli:8.4f} {ours / cli:7.2f} {rise:9} {frame_kb:9}"
            f" {rise / max(frame_kb, 1):10.2f}"
        )
        cased = either_case(folder, where)
        for name, read in peers.items():
            try:
                rows = read(cased)
                theirs = median_seconds(lambda: read(cased), runs=max(1, RUNS // 2))
                per_price = (theirs / max(rows, 1)) / (ours / max(len(frame), 1))
                line += f" {theirs:9.4f} {rows:6} {per_price:7.1f}"
            except Exception as e:  # a reader that cannot read this directory at all
                line += f" {'fails':>16} {'-':>7}"
                print(f"python_bench: {name} on {label}: {type(e).__name__}: {e}", file=sys.stderr)
        print(line)
    print("targets: x >= 50 (the fastest reader) on okomarov and equis_a; py/cli <= 1.5; rise/frame <= 2")


if __name__ == "__main__":
    main()
