#!/usr/bin/env python3
"""The player's whole update road in load mode Build against a real content server on loopback.

Packs the demo's content with kavra-pack into a server folder, serves it with tests/support/content_server.py
and runs kavra-player on the demo application against it, in one data folder, start after start:
  1. version 300, two bundles changed: fetched without asking, exactly those two, CRC lines written, the
     package logs replaced, the game scene loaded and the game started;
  2. the same again: nothing fetched;
  3. version 301, one more bundle changed: the dialog asks, "下载" fetches only that one;
  4. version 401 with a change, answered "退出": the player quits, nothing fetched, the game not started;
     then the same dialog on a pseudo-terminal, answered by the key "1": the update runs;
  5. version 500, two bundles changed, the server killed while one of them stalls: the server-error dialog,
     the previous logs kept, no half-written bundle; the next start against a new server completes;
  6. version logs signed for an application that requires it: a good signature updates, another key's
     signature is refused at the server-error dialog;
  6b. a bundle of over 10 MiB in the frame-stepped run: stored, the update completed, the game started;
  7. no server: the "无法获取服务器信息" dialog, and no game.
A failed update exits with status 3, a started game with 0.
Every wait is bounded; a failure says what was expected, at which step and how long into the run.
"""

import argparse
import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import time
import traceback
import urllib.request

PLAYER_TIMEOUT = 120
FRAMES = "240"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Server:
    def __init__(self, script, root):
        self.process = subprocess.Popen([sys.executable, script, root], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        ready, _, _ = select.select([self.process.stdout], [], [], 15)
        check(ready, "the content server printed no port within 15 s")
        line = self.process.stdout.readline().strip()
        check(line.isdigit(), "the content server's first line is not a port: %r" % line)
        self.port = int(line)
        self.url = "http://127.0.0.1:%d/" % self.port

    def control(self, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.url + "_control/" + path, data=data, method="GET" if body is None else "POST")
        with urllib.request.urlopen(request, timeout=10) as response:
            return json.loads(response.read() or b"{}")

    def gets(self):
        return self.control("stats")["gets"]

    def reset(self):
        self.control("reset", {})

    def kill(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
        self.process.wait(timeout=10)


class Road:
    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.work)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.served = os.path.join(self.work, "server")
        self.data = os.path.join(self.work, "data")
        # The player's HOME and working folder: nothing may appear in them, nor change in the application.
        self.home = os.path.join(self.work, "home")
        self.cwd = os.path.join(self.work, "cwd")
        os.makedirs(self.home)
        os.makedirs(self.cwd)
        self.env = dict(os.environ, HOME=self.home)
        self.app_state = snapshot(args.app)

    def check_nothing_outside_data(self):
        check(not os.listdir(self.home) and not os.listdir(self.cwd),
              "the player wrote into HOME or its working folder: %s %s" % (os.listdir(self.home), os.listdir(self.cwd)))
        now = snapshot(self.args.app)
        check(now == self.app_state, "the application folder changed: %s" % snapshot_difference(self.app_state, now))

    # A copy of the demo's sources with assets at the given revisions (0: as shipped), packed into the server
    # folder; the same revision always gives the same bytes.
    def publish(self, version, revisions, sign_key=None):
        source = os.path.join(self.work, "src-%d" % version)
        shutil.rmtree(source, ignore_errors=True)
        shutil.copytree(self.args.source, source)
        for relative, revision in revisions.items():
            with open(os.path.join(source, relative), "a", encoding="utf-8") as f:
                if revision == LARGE:  # a comment of 10 MiB: a bundle stored by the worker thread
                    f.write("\n// " + "0123456789abcdef" * (10 * 1024 * 1024 // 16) + "\n")
                    continue
                # whitespace keeps a scene valid JSON; a comment keeps a shader a shader
                f.write("\n" + " " * revision if relative.endswith(".json") else "\n// revision %d\n" % revision)
        command = [self.args.pack, source, self.served, "--package", "Main", "--config", self.args.config,
                   "--version", str(version), "--dll", self.args.dll, "--dll-key", self.args.dll_key,
                   "--pdb", self.args.pdb]
        if sign_key:
            key_file = os.path.join(self.work, "sign-%d.key" % version)
            with open(key_file, "w") as f:
                f.write(sign_key)
            command += ["--sign-key", key_file]
        result = subprocess.run(command, capture_output=True, text=True, timeout=60)
        check(result.returncode == 0, "kavra-pack failed: %s%s" % (result.stdout, result.stderr))
        match = re.search(r"VersionLogPublicKey (\S+)", result.stdout + result.stderr)
        return match.group(1) if match else None

    # A copy of the application whose settings require version logs signed by the key.
    def signed_app(self, public_key):
        app = os.path.join(self.work, "signed-app")
        shutil.rmtree(app, ignore_errors=True)
        shutil.copytree(self.args.app, app, symlinks=True)
        manifest_path = os.path.join(app, "app.json")
        with open(manifest_path, encoding="utf-8") as f:
            manifest = json.load(f)
        manifest.setdefault("settings", {})["versionLogPublicKey"] = public_key
        with open(manifest_path, "w", encoding="utf-8") as f:
            json.dump(manifest, f, ensure_ascii=False)
        return app

    def play(self, server_url, answer=None, background=False, app=None):
        command = [self.args.player, app or self.args.app, "--mode", "Build", "--server", server_url, "--frames", FRAMES,
                   "--data", self.data]
        if answer:
            command += ["--answer", answer]
        if background:
            return subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                    text=True, cwd=self.cwd, env=self.env)
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                text=True, timeout=PLAYER_TIMEOUT, cwd=self.cwd, env=self.env)
        return result.returncode, result.stdout

    # Runs the player on a pseudo-terminal and types `keys` once the dialog asks for a key.
    def play_on_terminal(self, server_url, keys):
        command = [self.args.player, self.args.app, "--mode", "Build", "--server", server_url, "--frames", FRAMES,
                   "--data", self.data]
        master, slave = os.openpty()
        player = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, close_fds=True, cwd=self.cwd,
                                  env=self.env)
        os.close(slave)
        out, typed = b"", False
        deadline = time.monotonic() + PLAYER_TIMEOUT
        try:
            while True:
                check(time.monotonic() < deadline, "the player on a terminal did not end:\n" + out.decode(errors="replace"))
                ready, _, _ = select.select([master], [], [], 0.2)
                if not ready:
                    if player.poll() is not None:
                        break
                    continue
                try:
                    chunk = os.read(master, 65536)
                except OSError:  # the player closed the terminal
                    break
                if not chunk:
                    break
                out += chunk
                if not typed and "按 1 或 Enter".encode() in out:
                    os.write(master, keys)
                    typed = True
            player.wait(timeout=30)
        finally:
            if player.poll() is None:
                player.kill()
                player.wait(timeout=10)
            os.close(master)
        check(typed, "the player on a terminal never asked for a key:\n" + out.decode(errors="replace"))
        return player.returncode, out.decode(errors="replace")

    def version_log(self, folder):
        with open(os.path.join(folder, "Main", "VersionLogs.txt"), encoding="utf-8") as f:
            lines = [line for line in f.read().split("\n") if line.strip()]
        files = {}
        for line in lines[1:]:
            name, size, crc = line.split("|")
            files[name] = (int(size), int(crc))
        return lines[0], files

    def crc_log(self):
        records = {}
        with open(os.path.join(self.data, "Main", "CRCLog.txt"), encoding="utf-8") as f:
            for line in f.read().split("\n"):
                fields = line.split("|")
                if len(fields) == 3:
                    records[fields[0]] = int(fields[1])
        return records


SCENE = "Assets/HotUpdateResources/Scene/Game.scene.json"
SHADER = "Assets/HotUpdateResources/Shader/Outline.shader"
SCENE_BUNDLE = "Main/scene/game.ab"
SHADER_BUNDLE = "Main/shader_main"
DLL_BUNDLE = "Main/hotupdatescripts"
BUNDLES = (SCENE_BUNDLE, SHADER_BUNDLE, DLL_BUNDLE)
GAME_STARTED = "RunGame: the demo game is running"
LARGE = -1  # the revision of an asset grown past 10 MiB
UPDATE_FAILED = 3  # the player's exit status when the update failed


def snapshot(root):
    state = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                info = os.stat(path)
                state[os.path.relpath(path, root)] = (info.st_size, info.st_mtime_ns)
    return state


def snapshot_difference(before, after):
    lines = ["added %s %s" % (name, after[name]) for name in sorted(after.keys() - before.keys())]
    lines += ["removed %s %s" % (name, before[name]) for name in sorted(before.keys() - after.keys())]
    lines += ["changed %s (size, mtime) %s -> %s" % (name, before[name], after[name])
              for name in sorted(before.keys() & after.keys()) if before[name] != after[name]]
    return "; ".join(lines)


# A loopback port bound but never listening: connects to it are refused, and no other test's server can
# take it while it is held (a killed server's port can be).
def closed_port():
    held = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    held.bind(("127.0.0.1", 0))
    return held


STEP = ["start"]  # the step running, for the failure line


def step(name):
    STEP[0] = name


def fetched(server):
    gets = server.gets()
    return sorted(path for path in BUNDLES if gets.get(path, 0) > 0), gets


def expect_started(rc, out, what):
    check(rc == 0, "%s: the player exited with %d\n%s" % (what, rc, out))
    for line in ("加载场景", "成功进入热更场景", GAME_STARTED):
        check(line in out, "%s: \"%s\" is missing from the player's output\n%s" % (what, line, out))


def run(args):
    road = Road(args)
    server = Server(args.server_script, road.served)
    try:
        # 1. First start: two bundles differ from the shipped content, version 300 downloads silently.
        step("1 first start")
        road.publish(300, {SCENE: 1, SHADER: 1})
        rc, out = road.play(server.url)
        expect_started(rc, out, "first start")
        check("[提示]" not in out, "version 300 asked:\n" + out)
        check("解压完毕" in out, "the silent download's finishing text is missing:\n" + out)
        names, gets = fetched(server)
        check(names == sorted([SCENE_BUNDLE, SHADER_BUNDLE]), "first start fetched %s, not the two changed bundles" % gets)
        check(all(gets.get(b, 0) == 1 for b in names), "a bundle was fetched more than once: %s" % gets)
        header, files = road.version_log(road.served)
        local_header, _ = road.version_log(road.data)
        check(local_header == header, "the device's version log was not replaced: %r, not %r" % (local_header, header))
        for log in ("FileLogs.txt", "DependLogs.txt", "GroupLogs.txt"):
            with open(os.path.join(road.served, "Main", log), "rb") as a, open(os.path.join(road.data, "Main", log), "rb") as b:
                # stored as fetched, followed by one line break
                check(b.read() == a.read() + b"\n", "the device's %s is not the server's" % log)
        crcs = road.crc_log()
        for name in ("scene\\game.ab", "shader_main"):
            check(crcs.get(name) == files[name][1], "CRC log line of %s: %s, expected %d" % (name, crcs.get(name), files[name][1]))
        check("hotupdatescripts" not in crcs, "an unchanged bundle got a CRC line")
        check(os.path.isfile(os.path.join(road.data, "LogRecord.txt")), "no LogRecord.txt at quit")

        # 2. Second start: nothing differs.
        step("2 second start")
        server.reset()
        rc, out = road.play(server.url)
        expect_started(rc, out, "second start")
        names, gets = fetched(server)
        check(names == [], "the second start fetched %s" % gets)

        # 3. A new version with one changed bundle, asked (301) and accepted.
        step("3 version 301")
        server.reset()
        road.publish(301, {SCENE: 2, SHADER: 1})
        rc, out = road.play(server.url, answer="ok")
        expect_started(rc, out, "version 301")
        check("[提示] 发现1个资源有更新" in out, "version 301 did not ask for one bundle:\n" + out)
        names, gets = fetched(server)
        check(names == [SCENE_BUNDLE], "version 301 fetched %s, not only the changed scene" % gets)

        # 4. Asked again and answered "退出": the player quits before fetching.
        step("4 answered 退出")
        server.reset()
        road.publish(401, {SCENE: 3, SHADER: 1})
        rc, out = road.play(server.url, answer="no")
        check(rc == 0, "quitting from the dialog exited with %d\n%s" % (rc, out))
        check("> 退出" in out, "the dialog was not answered with 退出:\n" + out)
        check(GAME_STARTED not in out, "the game started after 退出:\n" + out)
        names, gets = fetched(server)
        check(names == [], "退出 still fetched %s" % gets)

        # 4b. The same dialog on a terminal, answered by the key "1" (下载).
        step("4b the dialog on a terminal")
        server.reset()
        rc, out = road.play_on_terminal(server.url, b"1")
        expect_started(rc, out, "the dialog answered by a key")
        names, gets = fetched(server)
        check(names == [SCENE_BUNDLE], "the key's download fetched %s" % gets)

        # 5. Two bundles to fetch, the server killed while the shader stalls mid-body.
        step("5 the server killed mid-transfer")
        road.publish(500, {SCENE: 4, SHADER: 2})
        before_header, _ = road.version_log(road.data)
        server.control("rules", {"Main/shader_main": {"fault": "stall"}})
        server.reset()
        player = road.play(server.url, answer="ok", background=True)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            stats = server.control("stats")
            if stats["gets"].get(SHADER_BUNDLE, 0) > 0 and stats["active"] > 0:
                break
            check(player.poll() is None, "the player ended before the stalled transfer began")
            time.sleep(0.05)
        else:
            player.kill()
            raise Failure("the stalled transfer never began")
        server.kill()
        try:
            out, _ = player.communicate(timeout=PLAYER_TIMEOUT)
        except subprocess.TimeoutExpired:
            player.kill()
            raise Failure("the player did not end after the server was killed")
        check(player.returncode == UPDATE_FAILED, "the interrupted start exited with %d\n%s" % (player.returncode, out))
        check("[错误] 无法获取服务器信息" in out, "the interrupted download did not end at the server-error dialog:\n" + out)
        check(GAME_STARTED not in out, "the game started on an interrupted update:\n" + out)
        after_header, _ = road.version_log(road.data)
        check(after_header == before_header, "the interrupted run replaced the version log: %r" % after_header)
        shader = os.path.join(road.data, "Main", "shader_main")
        if os.path.exists(shader):
            _, served_files = road.version_log(road.served)
            check(os.path.getsize(shader) != served_files["shader_main"][0] // 2,
                  "a half-written shader bundle is under its real name")

        server = Server(args.server_script, road.served)
        rc, out = road.play(server.url)
        expect_started(rc, out, "the start after the interruption")
        names, gets = fetched(server)
        check(SHADER_BUNDLE in names and DLL_BUNDLE not in names, "the next start fetched %s" % gets)
        header, files = road.version_log(road.served)
        local_header, _ = road.version_log(road.data)
        check(local_header == header, "the update did not complete: %r" % local_header)
        check(road.crc_log().get("shader_main") == files["shader_main"][1], "no CRC line for the completed shader")

        # 6. Version logs signed for an application that asks for it: a good signature updates, one made
        # with another key is refused before anything is fetched. (Fixed test keys, no secrets.)
        step("6 signed version logs")
        key = road.publish(600, {SCENE: 5, SHADER: 2}, sign_key="4b" * 32)
        check(key, "kavra-pack printed no public key")
        signed = road.signed_app(key)
        server.reset()
        rc, out = road.play(server.url, app=signed)
        expect_started(rc, out, "a signed version log")
        names, gets = fetched(server)
        check(names == [SCENE_BUNDLE], "the signed version fetched %s" % gets)
        road.publish(700, {SCENE: 6, SHADER: 2}, sign_key="5c" * 32)
        server.reset()
        rc, out = road.play(server.url, app=signed)
        check(rc == UPDATE_FAILED, "a refused version log exited with %d\n%s" % (rc, out))
        check("[错误] 无法获取服务器信息" in out, "a version log signed with another key was not refused:\n" + out)
        check(GAME_STARTED not in out, "the game started on a wrongly signed version log:\n" + out)
        names, gets = fetched(server)
        check(names == [], "a wrongly signed version log still fetched %s" % gets)

        # 6b. A bundle of over 10 MiB in a frame-stepped run: the stepping waits for its store, the update
        # completes and the game starts within the frames.
        step("6b a 10 MiB bundle")
        road.publish(800, {SCENE: 7, SHADER: LARGE})
        server.reset()
        rc, out = road.play(server.url)
        expect_started(rc, out, "a 10 MiB bundle")
        names, gets = fetched(server)
        check(SHADER_BUNDLE in names, "the large shader bundle was not fetched: %s" % gets)
        _, files = road.version_log(road.served)
        shader = os.path.join(road.data, "Main", "shader_main")
        check(os.path.getsize(shader) == files["shader_main"][0] > 10 * 1024 * 1024,
              "the large bundle on the device is not the served one")
        check(road.crc_log().get("shader_main") == files["shader_main"][1], "no CRC line for the large bundle")
        check(not [n for n in os.listdir(os.path.join(road.data, "Main")) if n.endswith(".kavra-part")],
              "a temporary download file was left behind")

        # 7. No server.
        step("7 no server")
        server.kill()
        held = closed_port()
        try:
            rc, out = road.play("http://127.0.0.1:%d/" % held.getsockname()[1])
        finally:
            held.close()
        check(rc == UPDATE_FAILED, "without a server the player exited with %d\n%s" % (rc, out))
        check("[错误] 无法获取服务器信息" in out, "no server did not show 无法获取服务器信息:\n" + out)
        check(GAME_STARTED not in out, "the game started without a server:\n" + out)
        step("nothing written outside the data folder")
        road.check_nothing_outside_data()
    finally:
        server.kill()


def main():
    parser = argparse.ArgumentParser()
    for name in ("player", "pack", "app", "source", "config", "dll", "pdb", "server-script", "work"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--dll-key", default="KavraDemoKey2024")
    args = parser.parse_args()
    started = time.monotonic()
    try:
        run(args)
    except Exception as failure:  # a Failure says what was expected; anything else comes with its trace
        detail = str(failure) if isinstance(failure, Failure) else traceback.format_exc()
        print("FAILED at step %s after %.1f s: %s" % (STEP[0], time.monotonic() - started, detail))
        print("0 passed, 1 failed")
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
