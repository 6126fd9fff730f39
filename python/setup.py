"""Builds glyphwain._core with CMake (CMakeLists.txt beside this file), which
builds the library from the tree above; the version is the library's."""
import os
import re
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

here = os.path.dirname(os.path.abspath(__file__))


def version():
    with open(os.path.join(here, "..", "CMakeLists.txt")) as f:
        return re.search(r"project\(glyphwain VERSION ([0-9.]+)", f.read()).group(1)


class cmake_ext(build_ext):
    def build_extension(self, ext):
        out = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        tmp = os.path.abspath(self.build_temp)
        subprocess.run(["cmake", "-S", here, "-B", tmp, "-DCMAKE_BUILD_TYPE=Release",
                        "-DPython_EXECUTABLE=" + sys.executable, "-DGWPY_OUT=" + out],
                       check=True)
        subprocess.run(["cmake", "--build", tmp, "--target", "_core",
                        "-j%d" % (os.cpu_count() or 1)], check=True)


setup(version=version(),
      ext_modules=[Extension("glyphwain._core", sources=[])],
      cmdclass={"build_ext": cmake_ext})
