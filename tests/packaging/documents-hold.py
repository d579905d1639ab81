#!/usr/bin/env python3
"""The documents hold against the programs, so that they cannot drift apart:

- every number a manual page gives a flag is the program's: each flag that takes a number
  documents its range, the program takes both ends and refuses one past each, and a default
  the manual page gives is the one --help gives;
- every exit status a manual page lists is the one the program ends with in that case;
- every example runs as written: dapplewick-cli's in --help, its manual page and the README,
  and the service's curl examples in its manual page, the user guide and the README (against
  a service of the test's own, on a free port instead of 8080).

The programs run with the synthetic helper. (The service's error codes are held against the
documents by tests/server's test_service.)

  documents-hold.py BIN-FOLDER MANUAL-FOLDER SOURCE-FOLDER"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BIN, MANUALS, SOURCES = (os.path.abspath(a) for a in sys.argv[1:4])
CLI = os.path.join(BIN, "dapplewick-cli")
SERVER = os.path.join(BIN, "dapplewick-server")
WINDOW = os.path.join(BIN, "dapplewick")
ENV = {**os.environ, "DW_OFFICE_BACKEND": "synthetic", "QT_QPA_PLATFORM": "offscreen"}
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def plain(roff):
    """A manual page's text without font changes, escapes or quotes of .BI and the like."""
    text = re.sub(r"\\f[BIRP]", "", roff)
    text = text.replace("\\-", "-").replace("\\e", "\\").replace("\\(lq", '"').replace(
        "\\(rq", '"')
    return re.sub(r'^\.(B|BI|BR|I|IR)\s+', "", text, flags=re.M).replace('"', "")


def section(manual, name):
    with open(manual, encoding="utf-8") as page:
        text = page.read()
    found = re.search(rf"^\.SH {re.escape(name)}\n(.*?)(?=^\.SH |\Z)", text, re.M | re.S)
    return found.group(1) if found else ""


def entries(manual):
    """The OPTIONS entries of a manual page: (the tag as plain text, the text under it)."""
    body = section(manual, "OPTIONS")
    found = []
    for item in re.split(r"^\.TP\n", body, flags=re.M)[1:]:
        tag, _, text = item.partition("\n")
        text = re.split(r"^\.S[HS] ", text, flags=re.M)[0]
        found.append((plain(tag).strip(), " ".join(plain(text).split())))
    return found


def run(arguments, timeout=60, **options):
    return subprocess.run(arguments, env=options.pop("env", ENV), capture_output=True,
                          timeout=timeout, **options)


# Ranges and defaults -----------------------------------------------------------------------

NUMBER_VALUES = {"N", "S", "SECONDS"}


def help_defaults(program):
    """The "(default X)" --help gives each long flag."""
    text = run([program, "--help"]).stdout.decode()
    defaults = {}
    flag = None
    for line in text.splitlines():
        named = re.match(r"^\s+(?:-\w, )?(--[a-z-]+)", line)
        if named:
            flag = named.group(1)
        given = re.search(r"\(default:? ([^)]*)\)", line)
        if flag and given:
            defaults[flag] = given.group(1)
    return defaults


def check_numbers(program, manual):
    defaults = help_defaults(program)
    checked = 0
    for tag, text in entries(manual):
        words = tag.replace(",", "").split()
        longs = [w for w in words if w.startswith("--")]
        if not longs or words[-1] not in NUMBER_VALUES:
            continue
        flag = longs[0]
        name = f"{os.path.basename(program)} {flag}"
        bounds = re.search(r"[Ff]rom (\d+) to (\d+)", text)
        if not bounds:
            fail(f"{name}: the manual page gives no range (\"from A to B\")")
            continue
        low, high = int(bounds.group(1)), int(bounds.group(2))
        for value, wanted in ((low, 0), (high, 0), (low - 1, 2), (high + 1, 2)):
            status = run([program, flag, str(value), "--help"]).returncode
            if status != wanted:
                fail(f"{name} {value}: exit status {status}, the manual page's range "
                     f"{low} to {high} says {'taken' if wanted == 0 else 'refused'}")
        documented = re.search(r"default (\d+)\)", text)
        if documented and defaults.get(flag, documented.group(1)) != documented.group(1):
            fail(f"{name}: the manual page's default is {documented.group(1)}, --help's "
                 f"{defaults[flag]}")
        checked += 1
    if checked < 5:
        fail(f"{manual}: only {checked} flags that take a number were found")
    return checked


# Exit statuses -----------------------------------------------------------------------------

def documented_statuses(manual):
    lines = (" ".join(line.split()) for line in plain(section(manual, "EXIT STATUS")).splitlines())
    return {line for line in lines if re.fullmatch(r"\d+( \+ N)?", line)}


def converting_status(sandbox, sig):
    """dapplewick-cli on a slow deck, sent sig once it works; its exit status."""
    deck = os.path.join(sandbox, "slow.pptx")
    with open(deck, "w") as out:
        out.write("synthetic-deck\nslides 40\nsize 32 18\ndelay-export 200\n")
    process = subprocess.Popen([CLI, "--quiet", "-o", os.path.join(sandbox, "slow"), deck],
                               env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    process.send_signal(sig)
    return process.wait(timeout=30)


def check_statuses(sandbox):
    deck = os.path.join(sandbox, "one.pptx")
    with open(deck, "w") as out:
        out.write("synthetic-deck\nslides 1\nsize 32 18\n")
    out = os.path.join(sandbox, "statuses")
    no_display = {k: v for k, v in ENV.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    no_display["QT_QPA_PLATFORM"] = "xcb"
    # How each documented status is reached; None: not here, with the reason.
    cases = {
        "dapplewick-cli.1": {
            "0": lambda: run([CLI, "--quiet", "-o", out, deck]).returncode,
            "1": lambda: run([CLI, "--quiet", "-o", out, deck + ".gone"]).returncode,
            "2": lambda: run([CLI, "--jobs", "0", deck]).returncode,
            "128 + N": lambda: converting_status(sandbox, signal.SIGTERM) - 128,
        },
        "dapplewick-server.8": {
            "0": lambda: run([SERVER, "--version"]).returncode,
            # No folder of its own can be made in /proc, not even by root.
            "1": lambda: run([SERVER, "--listen", "127.0.0.1:0"],
                             env={**ENV, "TMPDIR": "/proc"}).returncode,
            "2": lambda: run([SERVER, "--max-files", "0"]).returncode,
        },
        "dapplewick.1": {
            "0": lambda: run([WINDOW, "--version"], env=no_display).returncode,
            "1": None,  # the window first shows a message box someone has to close
            "2": lambda: run([WINDOW], env=no_display).returncode,
            "128 + N": None,  # needs a display; the command line's is checked above
        },
    }
    expected = {"0": 0, "1": 1, "2": 2, "128 + N": signal.SIGTERM}
    for page, reach in cases.items():
        manual = os.path.join(MANUALS, page)
        statuses = documented_statuses(manual)
        if not statuses:
            fail(f"{page}: no EXIT STATUS section")
        for status in sorted(statuses):
            if status not in reach:
                fail(f"{page}: exit status {status} is documented, but this test cannot reach "
                     "it; say how in check_statuses")
            elif reach[status] is not None and reach[status]() != expected[status]:
                fail(f"{page}: the case for exit status {status} ends otherwise")
        for status in sorted(set(reach) - statuses):
            fail(f"{page}: exit status {status} is not documented")


# Examples ----------------------------------------------------------------------------------

def cli_examples():
    """(where, command) for each example of dapplewick-cli."""
    found = []
    help_text = run([CLI, "--help"]).stdout.decode()
    for line in help_text.split("Examples:\n", 1)[1].splitlines():
        if line.strip():
            found.append(("--help", line.strip()))
    for block in re.findall(r"^\.EX\n(.*?)^\.EE", section(os.path.join(MANUALS, "dapplewick-cli.1"),
                                                           "EXAMPLES"), re.M | re.S):
        found.append(("dapplewick-cli(1)", plain(block).strip()))
    with open(os.path.join(SOURCES, "README.md"), encoding="utf-8") as readme:
        for line in readme:
            if line.startswith("build/bin/dapplewick-cli "):
                found.append(("README.md", line.split("#")[0].strip()))
    return found


def synthetic(path, slides, extra=""):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(f"synthetic-deck\nslides {slides}\nsize 64 36\n{extra}")


def pictures_under(folder):
    return {os.path.join(root, name) for root, _, names in os.walk(folder) for name in names
            if name.endswith((".jpg", ".png"))}


def check_cli_examples(sandbox):
    home = os.path.join(sandbox, "home")
    work = os.path.join(sandbox, "work")
    for folder in (os.path.join(home, "decks"), os.path.join(work, "decks")):
        synthetic(os.path.join(folder, "q1.pptx"), 3)
        synthetic(os.path.join(folder, "old.ppt"), 2)
    synthetic(os.path.join(work, "talk.pptx"), 8, "slide 4 hidden\n")
    synthetic(os.path.join(work, "-odd-name.ppt"), 3)
    os.makedirs(os.path.join(work, "build", "bin"))
    os.symlink(CLI, os.path.join(work, "build", "bin", "dapplewick-cli"))
    env = {**ENV, "HOME": home, "PATH": BIN + os.pathsep + ENV.get("PATH", "")}
    examples = cli_examples()
    if len(examples) < 12:
        fail(f"found only {len(examples)} examples of dapplewick-cli")
    for where, command in examples:
        for picture in pictures_under(sandbox):
            os.remove(picture)  # each example's own pictures are what it leaves
        result = run(["bash", "-c", command], cwd=work, env=env, timeout=120)
        if result.returncode != 0:
            fail(f"{where}: \"{command}\" ends with {result.returncode}: "
                 f"{result.stderr.decode().strip()[:300]}")
        elif not pictures_under(sandbox):
            fail(f"{where}: \"{command}\" wrote no picture")
    return len(examples)


def server_examples():
    found = []
    man = plain(section(os.path.join(MANUALS, "dapplewick-server.8"), "EXAMPLES"))
    found += [("dapplewick-server(8)", c) for c in re.findall(r"^curl .*?(?<!\\)$", man,
                                                                 re.M | re.S)]
    with open(os.path.join(SOURCES, "docs", "user-guide.md"), encoding="utf-8") as guide:
        for block in re.findall(r"^```sh\n(.*?)^```", guide.read(), re.M | re.S):
            found += [("user guide", c) for c in re.findall(r"^curl .*?(?<!\\)$", block,
                                                            re.M | re.S)]
    with open(os.path.join(SOURCES, "README.md"), encoding="utf-8") as readme:
        found += [("README.md", c) for c in re.findall(r"`(curl [^`]*)`", readme.read())]
    return found


def check_server_examples(sandbox):
    work = os.path.join(sandbox, "served")
    synthetic(os.path.join(work, "talk.pptx"), 4)
    synthetic(os.path.join(work, "a.pptx"), 3)
    synthetic(os.path.join(work, "b.odp"), 3)
    synthetic(os.path.join(work, "big.pptx"), 12)
    tmp = os.path.join(sandbox, "server-tmp")
    os.makedirs(tmp)
    log = open(os.path.join(sandbox, "server.log"), "wb")
    server = subprocess.Popen([SERVER, "--listen", "127.0.0.1:0", "--helpers", "1"],
                              env={**ENV, "TMPDIR": tmp}, stdout=log, stderr=subprocess.STDOUT)
    try:
        port = None
        for _ in range(300):
            with open(log.name, "rb") as text:
                found = re.search(rb"listening on http://127\.0\.0\.1:(\d+)", text.read())
            if found:
                port = found.group(1).decode()
                break
            time.sleep(0.1)
        if port is None:
            fail("the service for the examples did not start")
            return 0
        for _ in range(300):
            if run(["curl", "-sf", f"http://127.0.0.1:{port}/ready"]).returncode == 0:
                break
            time.sleep(0.1)
        examples = server_examples()
        if len(examples) < 8:
            fail(f"found only {len(examples)} examples of the service")
        for where, command in examples:
            here = command.replace("127.0.0.1:8080", f"127.0.0.1:{port}")
            result = run(["bash", "-c", here], cwd=work, timeout=120)
            written = re.search(r"-o (\S+)", command)
            if result.returncode != 0:
                fail(f"{where}: \"{command}\" ends with {result.returncode}")
            elif written:
                check_answer(where, command, os.path.join(work, written.group(1)))
            elif not result.stdout.lstrip().startswith(b"{"):
                fail(f"{where}: \"{command}\" printed no JSON: {result.stdout[:200]}")
        return len(examples)
    finally:
        server.send_signal(signal.SIGTERM)
        server.wait(timeout=60)
        log.close()


def check_answer(where, command, path):
    kinds = {".zip": b"PK\x03\x04", ".jpg": b"\xff\xd8\xff", ".png": b"\x89PNG"}
    start = kinds.get(os.path.splitext(path)[1])
    with open(path, "rb") as answer:
        head = answer.read(8)
    if start and not head.startswith(start):
        fail(f"{where}: \"{command}\" wrote {os.path.basename(path)} that is not what its name "
             f"says: {head!r}")
    os.remove(path)


def main():
    sandbox = tempfile.mkdtemp(prefix="dw-documents-")
    try:
        numbers = check_numbers(CLI, os.path.join(MANUALS, "dapplewick-cli.1"))
        numbers += check_numbers(SERVER, os.path.join(MANUALS, "dapplewick-server.8"))
        check_statuses(sandbox)
        examples = check_cli_examples(sandbox) + check_server_examples(sandbox)
    finally:
        shutil.rmtree(sandbox, ignore_errors=True)
    if failures:
        print(f"{len(failures)} claims of the documents do not hold")
        return 1
    print(f"the documents hold: the ranges and defaults of {numbers} flags, the exit statuses "
          f"of three programs, {examples} examples run as written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
