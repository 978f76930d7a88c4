#!/usr/bin/env python3
"""Follows docs/WRITING_A_GAME.md step by step: writes every file the guide gives, runs its commands in order
(the build command, then the game in load modes Develop and Local, then a published update in load mode
Build against a loopback content server) and checks that the game boots in each: its entry points run, its
bound classes wake with the values of the scene file (the published asset in Build), and it exits 0; and
that the terminal's stop and continue signals pause and unpause it. Every wait is bounded.
"""

import argparse
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import time

COMMAND_TIMEOUT = 120

# What the game writes in every mode, and what only a mode with packages can give it.
EVERY_MODE = [
    "[>>] SetupGame: my game sets itself up",
    "[>>] RunGame: my game runs",
    "[>>] Hero awake: level 3, the Bold, ready True, home Home, sidekick Pip, anchor Anchor, scores 3, waypoints A+B, mood Brave",
    "[>>] Hero values: 0.5 2 1.5 4 1 7 640 5",
    "[>>] Hero starts",
    "[>>] Half a second of game time has passed",
]
SHIPPED_MOTTO = ["[>>] Motto: Onward!"]
PUBLISHED_MOTTO = ["[>>] Motto: Onward, again!"]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def guide_parts(text):
    """The guide's files and commands: a fenced block right after <!-- file: PATH --> or <!-- command: NAME -->."""
    files, commands = [], []
    for kind, name, body in re.findall(r"<!-- (file|command): (\S+) -->\n```[a-z]*\n(.*?)```", text, re.S):
        (files if kind == "file" else commands).append((name, body))
    return files, dict(commands)


def run(command, work, env, name):
    result = subprocess.run(["bash", "-euo", "pipefail", "-c", command], cwd=work, env=env, capture_output=True,
                            text=True, timeout=COMMAND_TIMEOUT)
    output = result.stdout + result.stderr
    check(result.returncode == 0, "the guide's command '%s' exited with %d:\n%s" % (name, result.returncode, output))
    return output


def pause_and_continue(command, work, env):
    """Runs the pause command in real time: once the game runs, stops it from the 'terminal' (SIGTSTP), waits
    until the process is stopped, continues it (SIGCONT) and reads both pause messages."""
    player = subprocess.Popen(["bash", "-c", "exec " + command], cwd=work, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
    output = []

    def read_until(text, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            ready, _, _ = select.select([player.stdout], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                break
            line = player.stdout.readline()
            if not line:
                break
            output.append(line)
            if text in line:
                return
        raise Failure("\"%s\" did not appear within %d s:\n%s" % (text, seconds, "".join(output)))

    def state():
        with open("/proc/%d/stat" % player.pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    try:
        read_until("[>>] Hero starts", 60)
        player.send_signal(signal.SIGTSTP)
        read_until("[>>] Hero paused: True", 10)
        deadline = time.monotonic() + 10
        while state() != "T" and time.monotonic() < deadline:
            time.sleep(0.05)
        check(state() == "T", "the player did not stop after SIGTSTP (state %s)" % state())
        player.send_signal(signal.SIGCONT)
        read_until("[>>] Hero paused: False", 10)
    finally:
        player.kill()
        player.wait(timeout=10)


def expect(output, lines, mode):
    for line in lines:
        check(line in output, "load mode %s: \"%s\" is missing from the player's output:\n%s" % (mode, line, output))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--guide", required=True)
    parser.add_argument("--kavra", required=True, help="the Kavra build folder")
    parser.add_argument("--source", required=True, help="the Kavra repository")
    parser.add_argument("--server-script", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    with open(args.guide, encoding="utf-8") as f:
        files, commands = guide_parts(f.read())
    for needed in ("build", "develop", "local", "publish", "build-mode", "pause"):
        check(needed in commands, "the guide has no command '%s'" % needed)
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    for path, body in files:
        target = os.path.join(work, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8") as f:
            f.write(body)
    env = dict(os.environ, KAVRA=os.path.abspath(args.kavra), KAVRA_SOURCE=os.path.abspath(args.source),
               HOME=os.path.join(work, "home"))
    os.makedirs(env["HOME"])

    run(commands["build"], work, env, "build")
    expect(run(commands["develop"], work, env, "develop"), EVERY_MODE, "Develop")
    expect(run(commands["local"], work, env, "local"), EVERY_MODE + SHIPPED_MOTTO, "Local")

    pause_and_continue(commands["pause"], work, env)

    run(commands["publish"], work, env, "publish")
    server = subprocess.Popen([sys.executable, args.server_script, os.path.join(work, "mygame-server")],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        ready, _, _ = select.select([server.stdout], [], [], 15)
        check(ready, "the content server printed no port within 15 s")
        port = server.stdout.readline().strip()
        check(port.isdigit(), "the content server's first line is not a port: %r" % port)
        env["SERVER"] = "http://127.0.0.1:%s/" % port
        output = run(commands["build-mode"], work, env, "build-mode")
        expect(output, EVERY_MODE + PUBLISHED_MOTTO, "Build")
    finally:
        server.kill()
        server.wait(timeout=10)
    print("the guide's game boots in load modes Develop, Local and Build, and pauses from the terminal")


if __name__ == "__main__":
    try:
        main()
    except (Failure, subprocess.TimeoutExpired) as e:
        print("FAIL: %s" % e, file=sys.stderr)
        sys.exit(1)
