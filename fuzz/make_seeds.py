#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target into fuzz/corpus/<target>/.

Seeds come from the parameter files and downloads of tests/e2e and examples,
from the sample layouts of each online service, and from small MetaStock and
TeleChart directories built here. Run it again after adding fixtures; the
fuzzer's own finds are kept apart (scripts/fuzz.sh writes them to build/)."""

import hashlib
import math
import os
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"

SERVICES = ["COMPUSERVE", "PRODIGY", "AOL", "GENIE", "DELPHI", "CSV"]

SAMPLES = {
    "COMPUSERVE": [
        " Ticker   Volume    High       Low      Last    Change   Update\r\n"
        " ccbf        58    50.500    49.750    50.500    +0.750   3:53\r\n"
        " t        21854    64.750    63.250    64.750    +1.000   4:01\r\n",
        "Subject: quotes\r\n\r\nSymbol  Volume   High      Low          Last        Change\r\n"
        "CCBF        58  50.500       49.750       50.500      +0.750      6/25\r\n",
        "Issue: fiiix,ftifx,gr,ccbf\r\n"
        "Name                       Volume    Hi/Ask   Low/Bid     Last  Change Update\r\n"
        "-------------------------  ------    ------   -------   ------  ------ ------\r\n"
        "BB&T FINL CORP COM           288     34.000    33.625   33.750   0.000   6/25*\r\n"
        "NOT FOUND\r\n"
        "BRUNSWICK CORP COM          1440     13.375    12.750   12.750  -0.375   6/25\r\n",
        '"CPL",2284,32.500,32.250,32.250,.125,19930319\r\n"FIIIX",0,12.110,12.110,12.110,0,19930315\r\n',
        '2,"HRB",09367110 ,930413,930414,"D"\r\n930413,3648,35.125,34.375,34.375\r\n'
        "930414,2429,34.750,34.250,34.625\r\n",
        '2,930315\r\n"FIIIX",0,12.110,12.110,12.110\r\n"CCBF",353,37.750,37.250,37.750\r\n',
    ],
    "AOL": [
        "                Curr.           Purch.  Gain/\r\n"
        "Symbol  Qty.    Price   Change  Price   Loss    Value\r\n\r\n"
        "ABT     ---     41      +1/4                    \r\n"
        "ABX     ---     29 7/8  0                       \r\n"
        "BCR     ---     35 1/8  +1/2                    \r\n"
        "FIIIX   ---     12.17   -0.19\r\n",
    ],
    "GENIE": [
        "Enter Ticker Symbol(s) or <CR> to end?\r\n\r\n"
        "Tick  Description               TP C Date    High     Low      Close  Vol 100s\r\n"
        "CPL   CAROLINA PWR & LT CO           03/26   32.625   32.375   32.500    767\r\n"
        "                                     03/25   32.750   32.375   32.625   5155\r\n\r\n"
        "Tick  Description               TP C Date    High     Low      Close  Vol 100s\r\n"
        "CPL   CAROLINA PWR & LT CO      PR   03/26   75.250   75.250   75.250      0\r\n"
        "                                     03/25           NOT TRADED\r\n\r\n"
        "Tick  Description               TP C Date    NAV      Offer    Close  Vol 100s\r\n"
        "FIIIX FINANCIAL INDL INC FD     X  B 03/26   12.070   12.070\r\n"
        "                                     03/25   12.090   12.090\r\n",
    ],
    "DELPHI": [
        "Symbol(s), ?, or EXIT> CCBF,CPL,FIIIX\r\n"
        "        Last      Close/Bid Open/Ask  High      Low       Volume\r\n"
        "CCBF     38 1/4    38        38 1/4                              800\r\n"
        "CPL      32 3/8    32 3/8    32 1/2    32 1/2    32 1/4       165100\r\n"
        "FIIIX   Bid/Asked 1217      1217\r\n\r\n"
        "Symbol(s), ?, or EXIT> T\r\n"
        "        Last      Close/Bid Open/Ask  High      Low       Volume\r\n"
        "T        64 3/4    64        64 1/4    65        63 1/4        21854\r\n",
    ],
}


def fixture_files():
    """(path, bytes) of every small file of the fixtures and samples."""
    out = []
    for folder in fixture_folders():
        for f in sorted(folder.rglob("*")):
            if f.is_file() and f.stat().st_size <= 4096:
                out.append((f, f.read_bytes()))
    return out


def fixture_folders():
    return sorted((ROOT / "tests" / "e2e").glob("*/in")) + sorted(p for p in (ROOT / "examples").glob("*") if p.is_dir())


def parameters(folder):
    """The keys of the folder's parameter files, upper-cased, values as written."""
    keys = {}
    for par in sorted(p for p in folder.glob("*.[pP][aA][rR]") if p.is_file()):
        for line in par.read_text("latin-1").splitlines():
            key, _, value = line.partition("=")
            keys[key.strip().upper()] = value.strip().strip('"')
    return keys


def find(folder, dos_name):
    """The file a DOS name from a parameter file names inside the folder."""
    path = folder
    for part in dos_name.replace("\\", "/").split("/"):
        if not part or ":" in part:
            continue
        match = [p for p in path.iterdir() if p.name.upper() == part.upper()] if path.is_dir() else []
        if not match:
            return None
        path = match[0]
    return path if path.is_file() else None


def write(target, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


def mbf(value):
    """An IEEE value as the four bytes of a Microsoft Binary Format single."""
    if value == 0:
        return b"\0\0\0\0"
    mantissa, exponent = math.frexp(abs(value))  # value = m * 2**e, 0.5 <= m < 1
    fraction = int(round((mantissa * 2 - 1) * (1 << 23))) & 0x7FFFFF
    sign = 0x80 if value < 0 else 0
    return bytes([fraction & 0xFF, (fraction >> 8) & 0xFF, sign | (fraction >> 16), exponent + 128])


def entry(name, arg, contents, data_folder=False):
    return bytes([name | (0x80 if data_folder else 0), arg]) + struct.pack("<H", len(contents)) + contents


def metastock_master(issues):
    out = struct.pack("<H", len(issues)) + b"\0" * 51
    for number, fields, ticker in issues:
        rec = bytes([number, 0, 0, 0, fields, 0, 0]) + b"NAME".ljust(16) + b"\0\0"
        rec += mbf(960101) + mbf(960329) + b"D\0\0" + ticker.ljust(15) + b" \0"
        assert len(rec) == 53
        out += rec
    return out


def metastock_prices(fields, rows):
    size = 4 * fields
    out = struct.pack("<HH", 0, len(rows) + 1).ljust(size, b"\0")
    for date, o, h, l, c, v in rows:
        values = [date, o, h, l, c, v, 0] if fields == 7 else [date, h, l, c, v, 0, 0]
        out += b"".join(mbf(x) for x in values[:fields])
    return out


ROWS = [(960102, 10, 11, 9, 10.5, 123449), (960201, 11, 12, 10, 11.25, 100), (960315, 12, 13, 11, 12.5, 0),
        (960318, 12, 13, 11, 12.75, 5000), (960329, 13, 14, 12, 13.5, 7)]


def database_seeds():
    seeds = []
    # MetaStock: the data folder named itself, or the program folder with DATA below.
    master = metastock_master([(1, 7, b"IBM"), (2, 5, b"CPL")])
    f1 = metastock_prices(7, ROWS)
    f2 = metastock_prices(5, ROWS[:3])
    for prefix, in_data in ((bytes([0x01, 0, 0]), False), (bytes([0x03 | 0x10, 0, 100]), True),
                            (bytes([0x01 | 0x20, 1, 0]), False)):
        seeds.append(prefix + entry(0, 0, master, in_data) + entry(3, 1, f1, in_data) +
                     entry(3, 2, f2, in_data) + entry(9, 0, b"ibm\r\n\r\ncpl\r\n"))
    # TeleChart: BASENAME in the folder named, or TELEFILE pointing at DATA.
    def ndx(rows):
        out = b"\0" * 24
        for date, o, h, l, c, v in rows:
            out += b"".join(mbf(x) for x in (date, h, l, c, v, o))
        return out
    basename = b"3\r\nCPL\r\nIBM\r\nA\r\n"
    telefile = b"".join(b"line %d\r\n" % i for i in range(1, 10)) + b"C:\\DB\\DATA\r\n"
    seeds.append(bytes([0x00, 0, 0]) + entry(6, 0, basename) + entry(8, 1, ndx(ROWS)) + entry(8, 2, ndx(ROWS[:2])))
    seeds.append(bytes([0x00 | 0x10, 1, 1]) + entry(7, 0, telefile) + entry(6, 0, basename, True) +
                 entry(8, 1, ndx(ROWS), True))
    seeds.append(bytes([0x00 | 0x20, 0, 0]) + entry(7, 0, b"one line\r\n") + entry(6, 0, basename) +
                 entry(8, 0, ndx(ROWS)) + entry(9, 0, b"A\r\n"))
    seeds += database_fixture_seeds()
    return seeds


NAMES = {"MASTER": 0, "EMASTER": 1, "XMASTER": 2, "BASENAME": 6, "TELEFILE": 7}


def database_fixture_seeds():
    """The fixture folders of the database services, packed as the target reads them."""
    seeds = []
    for folder in fixture_folders():
        keys = parameters(folder)
        service = keys.get("SERVICE", "").upper()
        if service not in ("METASTOCK", "TELECHART"):
            continue
        packed = b""
        for f in sorted(folder.rglob("*")):
            if not f.is_file() or f.stat().st_size > 65535:
                continue
            name = f.name.upper()
            in_data = f.parent.name.upper() == "DATA"
            if name in NAMES:
                packed += entry(NAMES[name], 0, f.read_bytes(), in_data)
            elif name.startswith("F") and name[1:].split(".")[0].isdigit() and name.endswith((".DAT", ".MWD", ".DOP")):
                kind = {".DAT": 3, ".MWD": 4, ".DOP": 5}[name[-4:]]
                packed += entry(kind, int(name[1:].split(".")[0]) % 256, f.read_bytes(), in_data)
            elif name.endswith(".NDX"):
                symbol = name[:-4].encode()
                packed += entry(8, 0xFF, bytes([len(symbol)]) + symbol + f.read_bytes(), f.parent.parent.name.upper() == "DATA")
        ticker = keys.get("TICKDATA") or keys.get("TICKER")
        if ticker and find(folder, ticker):
            packed += entry(9, 0, find(folder, ticker).read_bytes())
        first = (1 if service == "METASTOCK" else 0) | (0x20 if ticker else 0)
        for folder_named in (0, 2):  # C:\DB, or C:\DB\DATA
            for freq in (0, 1, 2):
                seeds.append(bytes([first | (folder_named << 1) | (freq << 3), 0, 0]) + packed)
    return seeds


def main():
    files = fixture_files()
    downloads = [data for f, data in files if f.suffix.lower() != ".par"]
    for f, data in files:
        if f.suffix.lower() == ".par":
            write("fuzz_parameters", data)
    write("fuzz_parameters", b"Service = \"prodigy\"\r\nRange=Historical\r\nRange=Current\r\nFrequency=\r\n"
          b"OutputFmt=Last , VOL,Date\r\nOutputData=A=B.TXT\r\nVolumeDiv=200\r\n;Service=AOL\r\nService\r\n")

    # Comma mode with the Prodigy kinds, fixed mode with the GEnie quote columns.
    prodigy = bytes([0x01 | (1 << 3), 8]) + bytes([1, 0, 0, 4, 0, 0] + [2, 0, 0] * 5 + [3, 0, 0, 1, 0, 0])
    genie_columns = [(1, 0, 5), (1, 6, 31), (1, 32, 33), (1, 35, 35), (4, 37, 41), (2, 42, 50), (2, 51, 59),
                     (2, 60, 68), (3, 69, 77)]
    genie = bytes([0x00 | (1 << 3), 8]) + bytes(b for c in genie_columns for b in c)
    for data in downloads + [s.encode() for v in SAMPLES.values() for s in v]:
        write("fuzz_line_reader", prodigy + data)
        write("fuzz_line_reader", genie + data)

    for text in (b"29 7/8\xff03/15/96", b"-3 1/4\xff", b"+1/4\xff960105", b"12/29\xff01/01/93", b"19960105\xff3:53",
                 b"00/00/00\xff12/31/99", b"\"ABC\xff'x'", b"4/1/96\xff03/15/96", b"12345.67\xff1e400",
                 b"03/15/96\xff03/14/96", b"2/30/96\xffN/A"):
        write("fuzz_values", bytes([6, 2, 14]) + text)

    # Each service with its own fixtures and samples, and with the Prodigy downloads.
    by_service = {service: [s.encode() for s in SAMPLES.get(service, [])] for service in SERVICES}
    for folder in fixture_folders():
        keys = parameters(folder)
        service = keys.get("SERVICE", "").upper()
        download = find(folder, keys.get("DNLDDATA") or keys.get("DOWNLOAD") or keys.get("DOWNLOADED") or "")
        if service in by_service and download and download.stat().st_size <= 4096:
            by_service[service].append(download.read_bytes())
    for index, service in enumerate(SERVICES):
        for hist in (0, 1):
            prefix = bytes([index, hist << 1, 0, 1 | (1 << 3), 0])
            for data in by_service[service] + by_service["PRODIGY"][:3]:
                write("fuzz_services", prefix + data)
        # To the window, with VolumeDiv 1 and five columns chosen.
        sample = (by_service[service] or by_service["PRODIGY"])[0]
        write("fuzz_services", bytes([index, 1, 1, 3, 5, 0, 1, 4, 6, 8]) + sample)

    for seed in database_seeds():
        write("fuzz_databases", seed)


if __name__ == "__main__":
    main()
