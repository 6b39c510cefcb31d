"""Veltrax from Python: the library's twelve functions through ctypes.

    import veltrax

    lib = veltrax.Library()                  # or Library("/opt/veltrax/lib/libveltrax.so")
    lib.set_application_path("/srv/shop/scales")
    lib.do_not_show_transfer_dialog()
    result = lib.send_data_to_scale("1,2", 1207, "items.txt", veltrax.HOST_DATA_FILE)
    if result != veltrax.OK:
        print("send:", veltrax.Result(result).name)

The library is found as find_library says: an argument, the file that the
environment variable VELTRAX_LIBRARY names, a library the package carries
(pip install --config-settings library=/full/path/libveltrax.so.0
bindings/python), or the system's search (LD_LIBRARY_PATH on Linux; beside
the program or on PATH on Windows). A library that does not load raises
LibraryNotFound, whose message says what to set. result_text and
state_text give result codes and row states in plain English.

Texts may be str, bytes or path objects. A str is encoded in the system
code page, as the library expects (the ANSI code page on Windows, the
locale's encoding elsewhere); bytes go as they are. Call from the host's
main thread, one call at a time: a transfer call blocks until its job is over.
"""

import ctypes
import ctypes.util
import enum
import locale
import os
import sys
from typing import Optional, Union

__all__ = [
    "Library", "LibraryNotFound", "Result", "State", "find_library", "LIBRARY_ENV",
    "result_text", "state_text",
    "OK", "FAILED", "BAD_FORMAT", "NO_FILE_OR_TABLE", "NO_CONVERTER_OR_RANGE",
    "NOTHING_CONVERTED", "STOPPED", "HOST_DATA_FILE", "PREBUILT_FRAMES",
]

__version__ = "0.1.0"

# The environment variable that names the library file to load.
LIBRARY_ENV = "VELTRAX_LIBRARY"


class Result(enum.IntEnum):
    """Result codes of the transfer functions; -2 to -5 are start errors."""

    OK = 0
    FAILED = -1                  # a scale failed, or none was usable
    BAD_FORMAT = -2              # DataFormat is neither 0 nor 1
    NO_FILE_OR_TABLE = -3        # the data file is missing, or the table is not one of the call's
    NO_CONVERTER_OR_RANGE = -4   # no converter for the table, or it can only be deleted whole
    NOTHING_CONVERTED = -5       # converting the data produced no frame
    STOPPED = 99                 # the operator pressed Stop


class State(enum.IntEnum):
    """Row states: a scale's final state, as ScaleAddress.ini [N] RESULT holds it."""

    DONE = 0
    CONNECTING = 1
    TRANSFERRING = 2
    FILE_OPEN_ERROR = 3
    CONNECT_ERROR = 4
    TRANSFER_FAILED = 5
    HOST_LOOKUP_FAILED = 6
    NOT_REGISTERED = 7
    WRONG_PASSWORD = 8
    TIMEOUT = 9
    COMM_ERROR = 10
    USER_STOPPED = 11


_RESULT_TEXTS = {
    0: "every scale succeeded",
    -1: "no usable scale, or a scale did not succeed",
    -2: "the data format was refused",
    -3: "the data file is missing, or the table is not one of this operation's",
    -4: "no converter for this table, or this table can only be deleted whole",
    -5: "converting the data produced no frame",
    99: "stopped by the operator",
}

_STATE_TEXTS = (
    "done", "connecting", "transferring", "file open error", "connect error",
    "transfer failed", "host lookup failed", "not registered", "wrong password", "timeout",
    "communication error", "stopped by the user",
)


def result_text(code: int) -> str:
    """A transfer function's result code in plain English, as strerror does
    for errno: result_text(-3) is "the data file is missing, ..."."""
    return _RESULT_TEXTS.get(int(code), f"unknown result {int(code)}")


def state_text(state: int) -> str:
    """A row state (ScaleAddress.ini [N] RESULT) in plain English: 4 is
    "connect error"."""
    state = int(state)
    return _STATE_TEXTS[state] if 0 <= state < len(_STATE_TEXTS) else f"state {state}"


OK = Result.OK
FAILED = Result.FAILED
BAD_FORMAT = Result.BAD_FORMAT
NO_FILE_OR_TABLE = Result.NO_FILE_OR_TABLE
NO_CONVERTER_OR_RANGE = Result.NO_CONVERTER_OR_RANGE
NOTHING_CONVERTED = Result.NOTHING_CONVERTED
STOPPED = Result.STOPPED

# DataFormat of the send functions.
HOST_DATA_FILE = 0
PREBUILT_FRAMES = 1

Text = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

_WINDOWS = sys.platform == "win32"
_FILE_NAMES = ("Veltrax.dll",) if _WINDOWS else ("libveltrax.so.0", "libveltrax.so")


def find_library(path: Optional[Text] = None) -> str:
    """The library to load: PATH if given, else the file named by the
    VELTRAX_LIBRARY environment variable, else a library beside this package
    (one the package was installed with), else the name the system's loader
    searches for."""
    if path is not None:
        return os.fsdecode(os.fspath(path))
    named = os.environ.get(LIBRARY_ENV)
    if named:
        return named
    here = os.path.dirname(os.path.abspath(__file__))
    for name in _FILE_NAMES:
        candidate = os.path.join(here, name)
        if os.path.isfile(candidate):
            return candidate
    found = ctypes.util.find_library("Veltrax" if _WINDOWS else "veltrax")
    return found or _FILE_NAMES[0]


_I = ctypes.c_int
_S = ctypes.c_char_p
_SIGNATURES = {
    "TestCallFun": (_I, [_I, _I, _S]),
    "TestShowForm": (None, []),
    "RecvDataFromScale": (_I, [_I, _I, _I, _I, _S]),
    "SendDataToScale": (_I, [_S, _I, _S, _I]),
    "DeleteDataFromScale": (_I, [_S, _I, _I, _I]),
    "RecvDataFromScale_Test": (_I, [_I, _I, _I, _I, _S]),
    "SendDataToScale_Test": (_I, [_S, _I, _S, _I]),
    "DeleteDataFromScale_Test": (_I, [_S, _I, _I, _I]),
    "DoNotShowTransferDialog": (None, []),
    "ShowTransferDialog": (None, []),
    "SetApplicationPath": (None, [_S]),
    "SendOrDeleteDataToScale": (_I, [_S, _I, _S, _I, _I]),
}


class LibraryNotFound(OSError):
    """The library did not load; the message says what was tried and what to set."""


def _not_found_text(path: str, error: OSError) -> str:
    where = ("put Veltrax.dll of this Python's bitness beside the program or on PATH"
             if _WINDOWS else "put the library's folder on LD_LIBRARY_PATH")
    return (f"cannot load the Veltrax library {path!r} ({error}). Set {LIBRARY_ENV} to the "
            f"library file (a build's is build/native/libveltrax.so.0), pass its path to "
            f"veltrax.Library(path), install this package with the library inside "
            f"(pip install --config-settings library=/full/path/to/libveltrax.so.0 "
            f"bindings/python), or {where}")


class Library:
    """The loaded library. PATH is as for find_library; ENCODING is the code
    page a str is encoded in (by default the system's). Raises
    LibraryNotFound (an OSError) when the library does not load."""

    def __init__(self, path: Optional[Text] = None, encoding: Optional[str] = None):
        self.path = find_library(path)
        # stdcall on 32-bit Windows; WinDLL is the plain convention on 64-bit.
        loader = ctypes.WinDLL if _WINDOWS else ctypes.CDLL
        try:
            self._lib = loader(self.path)
        except OSError as error:
            raise LibraryNotFound(_not_found_text(self.path, error)) from error
        for name, (restype, argtypes) in _SIGNATURES.items():
            function = getattr(self._lib, name)
            function.restype = restype
            function.argtypes = argtypes
        if encoding is None:
            encoding = "mbcs" if _WINDOWS else locale.getpreferredencoding(False)
        self.encoding = encoding

    def _text(self, value: Text) -> bytes:
        value = os.fspath(value)
        if isinstance(value, bytes):
            return value
        return value.encode(self.encoding)

    def test_call_fun(self, a: int, b: int, text: Text) -> int:
        """Shows "a=...,b=...,a+b=...,text" in a message box; returns 0."""
        return self._lib.TestCallFun(a, b, self._text(text))

    def test_show_form(self) -> None:
        """Shows the empty progress dialog for about 2.5 s."""
        self._lib.TestShowForm()

    def recv_data_from_scale(self, scale_no: int, data_type: int, from_no: int, to_no: int,
                             dest_file_name: Text) -> int:
        """Receives table DATA_TYPE (records FROM_NO..TO_NO; 0, 0 for all)
        from one scale into DEST_FILE_NAME."""
        return self._lib.RecvDataFromScale(scale_no, data_type, from_no, to_no,
                                           self._text(dest_file_name))

    def send_data_to_scale(self, scale_no_list: Text, data_type: int, data_file_name: Text,
                           data_format: int = HOST_DATA_FILE) -> int:
        """Sends a host data file (HOST_DATA_FILE) or a prebuilt frame file
        (PREBUILT_FRAMES) to the listed scales ("1,2,3")."""
        return self._lib.SendDataToScale(self._text(scale_no_list), data_type,
                                         self._text(data_file_name), data_format)

    def delete_data_from_scale(self, scale_no_list: Text, data_type: int, from_no: int = 0,
                               to_no: int = 0) -> int:
        """Deletes records FROM_NO..TO_NO (0, 0 for the whole table) on the listed scales."""
        return self._lib.DeleteDataFromScale(self._text(scale_no_list), data_type, from_no, to_no)

    def recv_data_from_scale_test(self, scale_no: int, data_type: int, from_no: int, to_no: int,
                                  dest_file_name: Text) -> int:
        """Shows the arguments in message boxes, then receives as recv_data_from_scale."""
        return self._lib.RecvDataFromScale_Test(scale_no, data_type, from_no, to_no,
                                                self._text(dest_file_name))

    def send_data_to_scale_test(self, scale_no_list: Text, data_type: int, data_file_name: Text,
                                data_format: int = HOST_DATA_FILE) -> int:
        """Shows the arguments in message boxes, then sends as send_data_to_scale."""
        return self._lib.SendDataToScale_Test(self._text(scale_no_list), data_type,
                                              self._text(data_file_name), data_format)

    def delete_data_from_scale_test(self, scale_no_list: Text, data_type: int, from_no: int = 0,
                                    to_no: int = 0) -> int:
        """Shows the arguments in message boxes, then deletes as delete_data_from_scale."""
        return self._lib.DeleteDataFromScale_Test(self._text(scale_no_list), data_type, from_no,
                                                  to_no)

    def do_not_show_transfer_dialog(self) -> None:
        """Later calls run without a visible progress dialog."""
        self._lib.DoNotShowTransferDialog()

    def show_transfer_dialog(self) -> None:
        """Later calls show the progress dialog (the default)."""
        self._lib.ShowTransferDialog()

    def set_application_path(self, path: Text) -> None:
        """The folder of ScaleAddress.ini and the other settings files; "" for
        the host program's folder."""
        self._lib.SetApplicationPath(self._text(path))

    def send_or_delete_data_to_scale(self, scale_no_list: Text, data_type: int,
                                     data_file_name: Text, data_format: int = HOST_DATA_FILE,
                                     delete_flag: int = 0) -> int:
        """As send_data_to_scale; a non-zero DELETE_FLAG deletes the file's records instead."""
        return self._lib.SendOrDeleteDataToScale(self._text(scale_no_list), data_type,
                                                 self._text(data_file_name), data_format,
                                                 delete_flag)
