#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal, types answers when their questions appear, and
keeps everything the terminal showed.

    on_terminal.py [options] LOG PROGRAM [ARGS...]

  --answer "QUESTION=>LINE"  type LINE and Enter once QUESTION has appeared (in order);
                             the log marks the place with <<QUESTION>>
  --cwd DIR                  run in DIR
  --colour                   a colour terminal: TERM=xterm, NO_COLOR unset
  --err-file FILE            standard error goes to FILE instead of the terminal
  --timeout SECONDS          kill the program after this long (default 60): a question
                             nobody answers

Exits with the program's exit code, or 99 when it did not exit by itself.
"""
import argparse
import fcntl
import os
import pty
import struct
import sys
import termios
import time

parser = argparse.ArgumentParser()
parser.add_argument("--answer", action="append", default=[])
parser.add_argument("--cwd")
parser.add_argument("--colour", action="store_true")
parser.add_argument("--err-file")
parser.add_argument("--timeout", type=float, default=60)
parser.add_argument("log")
parser.add_argument("program")
parser.add_argument("args", nargs=argparse.REMAINDER)
options = parser.parse_args()

pid, fd = pty.fork()
if pid == 0:
    if options.cwd:
        os.chdir(options.cwd)
    if options.colour:
        os.environ.pop("NO_COLOR", None)
        os.environ["TERM"] = "xterm"
    if options.err_file:
        os.dup2(os.open(options.err_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC), 2)
    os.execv(options.program, [options.program] + options.args)

fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 100, 0, 0))
seen = b""
pending = [answer.split("=>", 1) for answer in options.answer]
deadline = time.time() + options.timeout
while time.time() < deadline:
    try:
        chunk = os.read(fd, 65536)
    except OSError:
        break
    if not chunk:
        break
    seen += chunk
    while pending and pending[0][0].encode() in seen:
        question, line = pending.pop(0)
        seen += b"\n<<" + question.encode() + b">>\n"
        time.sleep(0.1)
        os.write(fd, line.encode() + b"\n")
if time.time() >= deadline:
    os.kill(pid, 9)
_, status = os.waitpid(pid, 0)
with open(options.log, "wb") as log:
    log.write(seen)
sys.exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 99)
