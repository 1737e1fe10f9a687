"""Runs the client example of docs/protocol.md as it is written against the staged server, only
the port changed to the one the server got."""
import re
import subprocess
import sys

from staged_server import staged_server

program, staged_folder, document = sys.argv[1:4]
with open(document, encoding="utf-8") as f:
    example = re.search(r"```python\n(.*?)```", f.read(), re.S).group(1)
assert ":20800/" in example, "the example names the default port"

with staged_server(program, staged_folder) as port:
    run = subprocess.run([sys.executable, "-c", example.replace(":20800/", f":{port}/")],
                         capture_output=True, text=True, timeout=60)
assert run.returncode == 0, run.stderr
lines = run.stdout.splitlines()
assert len(lines) == 4 and lines[0] == "1 北京华天科技有限公司", run.stdout
print("ok")
