"""Shared fixtures: the module from the build tree, the command line beside
it, and the real MetaStock directories unpacked once."""

import os
import shutil
import subprocess
import sys
import tarfile
import zipfile
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
# A relative QRFX_BUILD_DIR is taken from the checkout.
BUILD = REPO / os.environ.get("QRFX_BUILD_DIR", "build/release")
E2E = REPO / "tests" / "e2e"

# QRFX_INSTALLED=1 tests the qrfx that pip or the Debian package installed.
if not os.environ.get("QRFX_INSTALLED"):
    sys.path.insert(0, str(BUILD / "python"))


@pytest.fixture(scope="session")
def qrfx_binary() -> Path:
    binary = Path(os.environ.get("QRFX_BINARY", BUILD / "qrfx"))
    if not binary.is_file():
        pytest.fail(f"no qrfx program at {binary}: build it first (scripts/build.sh release)")
    return binary


@pytest.fixture(scope="session")
def realdata(tmp_path_factory) -> dict:
    """Name -> directory of every real MetaStock directory."""
    root = Path(os.environ.get("QRFX_REALDATA", REPO.parent / "shared" / "realdata"))
    if not root.is_dir():
        pytest.fail(f"no real data at {root}")
    unpacked = tmp_path_factory.mktemp("realdata")
    for archive in sorted((root / "rudimeier_atem" / "test").glob("*.tar.xz")):
        with tarfile.open(archive) as tar:
            tar.extractall(unpacked)
    with zipfile.ZipFile(root / "m-szalik_metastock-viewer" / "MetaStock.ASX-MiningA-D (invalid archive).zip") as z:
        z.extractall(unpacked / "asx")
    dirs = {
        "gityoav": root / "gityoav_metastock2pd" / "data",
        "asx": unpacked / "asx",
        "okomarov": root / "okomarov_metastockread" / "sampleData",
        "okomarov_intraday": root / "okomarov_metastockread" / "sampleData" / "Intraday",
        "hang_seng_mini": root / "traderjoe1968_metastock" / "Data" / "Futures" / "Contracts" / "Hang Seng Mini",
        "micro_bitcoin": root / "traderjoe1968_metastock" / "Data" / "Futures" / "Contracts" / "Micro Bitcoin",
    }
    for name in ("equis_a", "equis_b", "bbfinance", "mininge", "stooq"):
        dirs[name] = unpacked / f"msdir_{name}"
    for name, folder in dirs.items():
        if not folder.is_dir():
            pytest.fail(f"real directory {name} missing at {folder}")
    return dirs


@pytest.fixture
def fixture_dir(tmp_path):
    """A copy of an end-to-end fixture's input folder to run in."""

    def copy(name: str) -> Path:
        source = E2E / name / "in"
        if not source.is_dir():
            pytest.fail(f"fixture {source} missing")
        target = tmp_path / name
        shutil.copytree(source, target)
        return target

    return copy


def run_cli(binary: Path, cwd: Path, settings: dict, drives: dict = None) -> subprocess.CompletedProcess:
    """The command line with --set keys, its window to stdout."""
    args = [str(binary), "--batch"]
    for letter, folder in (drives or {}).items():
        args += ["--drive", f"{letter}={folder}"]
    for key, value in settings.items():
        args += ["--set", f"{key}={value}"]
    return subprocess.run(args, cwd=cwd, capture_output=True)
