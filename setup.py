"""pip install --no-build-isolation . : the extension is built by the
project's own CMake build (its run layer and below), then packaged."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DQRFX_BUILD_TESTS=OFF",
            "-DQRFX_BUILD_PYTHON=ON",
            f"-DPython_EXECUTABLE={sys.executable}",
        ]
        subprocess.check_call(configure)
        jobs = os.environ.get("QRFX_BUILD_JOBS", str(min(os.cpu_count() or 1, 8)))
        subprocess.check_call(["cmake", "--build", str(build), "--target", "_qrfx", "-j", jobs])
        built = next((build / "python" / "qrfx").glob("_qrfx*.so"))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(ext_modules=[Extension("qrfx._qrfx", sources=[])], cmdclass={"build_ext": CMakeBuild})
