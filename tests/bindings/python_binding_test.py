"""The Python binding against libveltrax.so and one simulated scale: how it
finds the library, then a send, a delete, a receive into a file and a start
error, each checked against what the scale holds.

Usage: python3 python_binding_test.py LIBRARY APP_FOLDER ITEMS_FILE
(with the installed package on sys.path)."""

import os
import pathlib
import sys
import tempfile

import veltrax

failures = 0


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures += 1


def check_lookup(library):
    """An argument beats the environment variable, which beats a library
    beside the package; with none of them the system's loader searches."""
    saved = os.environ.pop(veltrax.LIBRARY_ENV, None)
    package = pathlib.Path(veltrax.__file__).parent
    beside = package / "libveltrax.so.0"
    try:
        with tempfile.TemporaryDirectory() as folder:
            named = os.path.join(folder, "named.so")
            # ctypes finds the soname through the loader's cache, or nothing.
            check(veltrax.find_library() == "libveltrax.so.0",
                  "no argument, variable or neighbour: the soname for the system's search")
            beside.write_bytes(b"")
            check(veltrax.find_library() == str(beside), "a library beside the package")
            os.environ[veltrax.LIBRARY_ENV] = named
            check(veltrax.find_library() == named, "VELTRAX_LIBRARY beats the neighbour")
            check(veltrax.find_library(pathlib.Path(library)) == library,
                  "an argument beats VELTRAX_LIBRARY")
    finally:
        beside.unlink(missing_ok=True)
        os.environ.pop(veltrax.LIBRARY_ENV, None)
        if saved is not None:
            os.environ[veltrax.LIBRARY_ENV] = saved


def received_numbers(path):
    """The record numbers of a received UTF-16LE file, one per line."""
    text = pathlib.Path(path).read_bytes().decode("utf-16")
    return [line.split(",", 1)[0] for line in text.splitlines() if line]


def main():
    library, app, items = sys.argv[1:4]
    check_lookup(library)

    os.environ[veltrax.LIBRARY_ENV] = library
    lib = veltrax.Library()
    check(lib.path == library, "loaded the library that VELTRAX_LIBRARY names")
    lib.set_application_path(app)
    lib.do_not_show_transfer_dialog()

    check(lib.send_data_to_scale("1", 1207, items, veltrax.HOST_DATA_FILE) == veltrax.OK,
          "send of items 1001-1003")
    check(lib.delete_data_from_scale("1", 1207, 1002, 1002) == veltrax.OK, "delete of item 1002")
    received = pathlib.Path(app) / "received.txt"
    check(lib.recv_data_from_scale(1, 1207, 0, 0, received) == veltrax.OK,
          "receive of the item table")
    numbers = received_numbers(received) if received.exists() else []
    check(numbers == ["1001", "1003"], f"the scale holds items 1001 and 1003 (got {numbers})")

    missing = os.path.join(app, "missing.txt")
    result = lib.send_data_to_scale("1", 1207, missing)
    check(result == veltrax.NO_FILE_OR_TABLE and veltrax.Result(result).name == "NO_FILE_OR_TABLE",
          f"a missing data file is start error -3 (got {result})")

    print("all checks passed" if failures == 0 else f"{failures} checks failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
