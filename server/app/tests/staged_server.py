"""The server program run as a service from a scratch copy of a folder, on a free port of its own,
for the tests of outside clients. The copy goes when the run ends, also when it fails."""
import contextlib
import os
import shutil
import socket
import subprocess
import tempfile


@contextlib.contextmanager
def staged_server(program, staged_folder=None):
    """Yields the port. The folder's files are copied (its database aside, so a fresh demo
    database is made); the program is taken from `program`."""
    folder = tempfile.mkdtemp(prefix="tarvix_staged_")
    process = None
    try:
        if staged_folder:
            shutil.copytree(staged_folder, folder, dirs_exist_ok=True, ignore=shutil.ignore_patterns("Data"))
        shutil.copy(program, os.path.join(folder, "TarvixServiceExpress"))
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        with open(os.path.join(folder, "Setup.ini"), "wb") as f:
            f.write(f"[CONN]\r\nSERVERPORT={port}\r\nCASHER=演示账套\r\n".encode("gb18030"))
        process = subprocess.Popen([os.path.join(folder, "TarvixServiceExpress"), "--service"],
                                   stderr=subprocess.PIPE, text=True)
        for line in process.stderr:
            if line.startswith("启动："):
                break
        else:
            raise AssertionError("the server did not start")
        yield port
    finally:
        if process:
            process.terminate()
            process.wait(timeout=20)
            process.stderr.close()
        shutil.rmtree(folder, ignore_errors=True)
