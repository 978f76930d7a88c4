#!/usr/bin/env python3
"""The player's exit status and its one line on stderr, one case per way a start can end.

    exit_status_test.py --player PLAYER --app DEMO_APP --work DIR

Each case runs kavra-player on a copy of the demo application (damaged as the case needs) with HOME and
the working folder inside the case's own folder, and checks the status, the stderr line, and that nothing
was written outside the data folder: the application copy, HOME and the working folder stay as they were.
Every run is bounded by a time-out.
"""

import argparse
import os
import shutil
import socket
import subprocess
import sys

TIMEOUT = 120


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def snapshot(root):
    state = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                continue
            info = os.stat(path)
            state[os.path.relpath(path, root)] = (info.st_size, info.st_mtime_ns)
    return state


def closed_port_url():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    return "http://127.0.0.1:%d/" % port


def truncate_half(path):
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[: len(data) // 2])


def damage_nothing(app):
    pass


def remove_file_logs(app):
    os.remove(os.path.join(app, "Content", "Main", "FileLogs.txt"))


def truncate_assembly(app):
    truncate_half(os.path.join(app, "Assets", "HotUpdateResources", "Dll", "Hidden~", "HotUpdateScripts.dll"))


# name, damage of the application copy, arguments after the folder, status, fragment of the stderr line
CASES = [
    ("started", damage_nothing, ["--mode", "Develop", "--frames", "90"], 0, None),
    ("bad command line", damage_nothing, ["--frames", "many"], 2, "--frames needs a count"),
    ("no application folder", None, ["--frames", "1"], 1, "no application folder"),
    ("no server", damage_nothing, ["--mode", "Build", "--server", closed_port_url(), "--frames", "120"], 3,
     "the content update failed (exit status 3)"),
    ("package not initialised", remove_file_logs, ["--mode", "Local", "--frames", "60"], 4,
     "the content package could not be initialised (exit status 4)"),
    ("assembly not loaded", truncate_assembly, ["--mode", "Develop", "--frames", "90"], 5,
     "the game's assembly did not load (exit status 5)"),
    ("run ended before the start", damage_nothing, ["--mode", "Develop", "--frames", "1"], 6,
     "the game had not started when the run ended (exit status 6)"),
]


def run_case(args, name, damage, extra, status, line):
    case = os.path.join(os.path.abspath(args.work), name.replace(" ", "-"))
    shutil.rmtree(case, ignore_errors=True)
    home, cwd, data = (os.path.join(case, part) for part in ("home", "cwd", "data"))
    for folder in (home, cwd):
        os.makedirs(folder)
    app = os.path.join(case, "app")
    if damage is None:
        app = os.path.join(case, "no-such-app")
    else:
        shutil.copytree(args.app, app, symlinks=True)
        damage(app)
    before = {root: snapshot(root) for root in (app, home, cwd) if os.path.isdir(root)}
    env = dict(os.environ, HOME=home)
    try:
        result = subprocess.run([args.player, app] + extra + ["--data", data], cwd=cwd, env=env,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("%s: the player did not end within %d s" % (name, TIMEOUT))
    output = "stdout:\n%s\nstderr:\n%s" % (result.stdout, result.stderr)
    check(result.returncode == status, "%s: exit status %d, expected %d\n%s" % (name, result.returncode, status, output))
    if line:
        check(line in result.stderr, "%s: stderr lacks \"%s\"\n%s" % (name, line, output))
    if status >= 3:
        reports = [l for l in result.stderr.splitlines() if l.startswith("kavra-player: ")]
        check(len(reports) == 1, "%s: expected one kavra-player line on stderr\n%s" % (name, output))
    if status == 0:
        check("RunGame" in result.stdout, "%s: the game did not run\n%s" % (name, output))
        check(not result.stderr.strip().startswith("kavra-player"), "%s: a report line on success\n%s" % (name, output))
    for root, state in before.items():
        check(snapshot(root) == state, "%s: something was written outside the data folder, under %s" % (name, root))


def main():
    parser = argparse.ArgumentParser()
    for name in ("player", "app", "work"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    failures = []
    for case in CASES:
        try:
            run_case(args, *case)
        except Failure as failure:
            failures.append(str(failure))
    for failure in failures:
        print("FAILED: %s" % failure)
    print("%d cases, %d failed" % (len(CASES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
