"""A minimal build backend for the veltrax package: a wheel of veltrax/*.py
and the metadata, made with the standard library only, so the package
installs where no package index can be reached.

With the config setting library=PATH (pip install --config-settings
library=/full/path/libveltrax.so.0 bindings/python) the wheel carries that
library beside the package, where veltrax.Library() looks before the
system's search; such a wheel is tagged for this platform only."""

import base64
import hashlib
import os
import re
import sysconfig
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NAME = "veltrax"
TAG = "py3-none-any"


def _version():
    with open(os.path.join(ROOT, NAME, "__init__.py"), encoding="utf-8") as f:
        match = re.search(r'^__version__ = "([^"]+)"$', f.read(), re.M)
    if not match:
        raise RuntimeError("veltrax/__init__.py has no __version__")
    return match.group(1)


def _metadata():
    return (
        "Metadata-Version: 2.1\n"
        f"Name: {NAME}\n"
        f"Version: {_version()}\n"
        "Summary: ctypes binding of the Veltrax label scale library\n"
        "License: MIT\n"
        "Requires-Python: >=3.7\n"
    )


def _dist_info():
    return f"{NAME}-{_version()}.dist-info"


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    folder = os.path.join(metadata_directory, _dist_info())
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "METADATA"), "w", encoding="utf-8") as f:
        f.write(_metadata())
    return _dist_info()


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}\n"


def _carried_library(config_settings):
    """(name in the package, bytes) of the library to carry, or None."""
    path = (config_settings or {}).get("library")
    if not path:
        return None
    path = os.path.abspath(os.path.expanduser(path))
    if not os.path.isfile(path):
        raise RuntimeError(f"library={path}: no such file (give the full path of the "
                           "libveltrax.so.0 or Veltrax.dll to carry)")
    # The names veltrax.find_library looks for beside the package.
    name = "Veltrax.dll" if path.lower().endswith(".dll") else "libveltrax.so.0"
    with open(path, "rb") as f:
        return name, f.read()


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    carried = _carried_library(config_settings)
    tag = TAG
    if carried:
        platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
        tag = f"py3-none-{platform}"
    wheel_name = f"{NAME}-{_version()}-{tag}.whl"
    files = []
    package = os.path.join(ROOT, NAME)
    for entry in sorted(os.listdir(package)):
        if entry.endswith(".py"):
            with open(os.path.join(package, entry), "rb") as f:
                files.append((f"{NAME}/{entry}", f.read()))
    if carried:
        files.append((f"{NAME}/{carried[0]}", carried[1]))
    info = _dist_info()
    files.append((f"{info}/METADATA", _metadata().encode()))
    files.append((f"{info}/WHEEL", (
        "Wheel-Version: 1.0\nGenerator: veltrax_build\n"
        f"Root-Is-Purelib: {'false' if carried else 'true'}\nTag: {tag}\n").encode()))
    record = "".join(_record_line(name, data) for name, data in files) + f"{info}/RECORD,,\n"
    files.append((f"{info}/RECORD", record.encode()))
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w",
                         zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files:
            wheel.writestr(name, data)
    return wheel_name
