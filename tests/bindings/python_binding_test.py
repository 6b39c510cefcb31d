"""The Python binding against libveltrax.so and one simulated scale: how it
finds the library and what it says when it cannot, then a send, a delete, a
receive into a file and a start error, each checked against what the scale
holds, the codes and states in English, and a package installed with the
library inside sending with no setting at all.

Usage: python3 python_binding_test.py LIBRARY APP_FOLDER ITEMS_FILE
(with the installed package on sys.path; VELTRAX_CARRIED_SITE, when set, is
the folder of a package installed with the library inside)."""

import os
import pathlib
import subprocess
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


def check_load_error():
    """A library that does not load names every way of giving one."""
    try:
        veltrax.Library("/nonexistent/libveltrax.so.0")
        check(False, "a missing library raises LibraryNotFound")
    except veltrax.LibraryNotFound as error:
        text = str(error)
        check(isinstance(error, OSError), "LibraryNotFound is an OSError")
        for what in ("/nonexistent/libveltrax.so.0", "VELTRAX_LIBRARY", "LD_LIBRARY_PATH",
                     "--config-settings library="):
            check(what in text, f"the load error names {what}" + ("" if what in text else
                                                                 f": {text}"))


def check_texts():
    """Codes and states in English, unknown ones by number."""
    cases = [
        (veltrax.result_text(0), "every scale succeeded"),
        (veltrax.result_text(veltrax.FAILED), "no usable scale, or a scale did not succeed"),
        (veltrax.result_text(-3),
         "the data file is missing, or the table is not one of this operation's"),
        (veltrax.result_text(99), "stopped by the operator"),
        (veltrax.result_text(7), "unknown result 7"),
        (veltrax.state_text(0), "done"),
        (veltrax.state_text(veltrax.State.CONNECT_ERROR), "connect error"),
        (veltrax.state_text(8), "wrong password"),
        (veltrax.state_text(11), "stopped by the user"),
        (veltrax.state_text(12), "state 12"),
    ]
    for got, want in cases:
        check(got == want, f"text {want!r} (got {got!r})")


def check_carried(app, items):
    """A package installed with the library inside sends with neither an
    argument nor VELTRAX_LIBRARY nor LD_LIBRARY_PATH."""
    site = os.environ.get("VELTRAX_CARRIED_SITE")
    if not site:
        return
    env = {k: v for k, v in os.environ.items()
           if k not in (veltrax.LIBRARY_ENV, "LD_LIBRARY_PATH", "PYTHONPATH")}
    env["PYTHONPATH"] = site
    program = (
        "import os, sys, veltrax\n"
        "lib = veltrax.Library()\n"
        "print(os.path.dirname(lib.path) == os.path.dirname(veltrax.__file__))\n"
        "lib.set_application_path(sys.argv[1])\n"
        "lib.do_not_show_transfer_dialog()\n"
        "print(lib.send_data_to_scale('1', 1207, sys.argv[2]))\n")
    run = subprocess.run([sys.executable, "-c", program, app, items], env=env,
                         capture_output=True, text=True, timeout=120)
    check(run.stdout.split() == ["True", "0"],
          f"the carried library loads and sends (got {run.stdout!r} {run.stderr!r})")


def received_numbers(path):
    """The record numbers of a received UTF-16LE file, one per line."""
    text = pathlib.Path(path).read_bytes().decode("utf-16")
    return [line.split(",", 1)[0] for line in text.splitlines() if line]


def main():
    library, app, items = sys.argv[1:4]
    check_lookup(library)
    check_load_error()
    check_texts()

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

    check_carried(app, items)

    print("all checks passed" if failures == 0 else f"{failures} checks failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
