"""Starts dapplewick-server for a test and talks to it over the loopback with Python's own
HTTP client. Each server gets a temporary folder of its own as TMPDIR, so that a test can see
that nothing of a request is left behind."""

import http.client
import io
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import uuid
import zipfile

SERVER = os.environ.get("DW_SERVER", "dapplewick-server")

# Every (status, error code) a test read from an answer, to hold against the documents.
ERRORS_SEEN = set()


def multipart(files, fields=()):
    """A multipart/form-data body: files as (field, filename, bytes), fields as (name, value)."""
    boundary = "dwtest" + uuid.uuid4().hex
    out = io.BytesIO()
    for name, value in fields:
        out.write(f"--{boundary}\r\nContent-Disposition: form-data; name=\"{name}\"\r\n\r\n"
                  .encode())
        out.write(str(value).encode() + b"\r\n")
    for name, filename, data in files:
        out.write(f"--{boundary}\r\nContent-Disposition: form-data; name=\"{name}\"; "
                  f"filename=\"{filename}\"\r\nContent-Type: application/octet-stream\r\n\r\n"
                  .encode())
        out.write(data + b"\r\n")
    out.write(f"--{boundary}--\r\n".encode())
    return f"multipart/form-data; boundary={boundary}", out.getvalue()


class Answer:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body

    def header(self, name):
        return self.headers.get(name.lower())

    def json(self):
        return json.loads(self.body)

    def error_code(self):
        code = self.json()["error"]["code"]
        ERRORS_SEEN.add((self.status, code))
        return code

    def zip_names(self):
        with zipfile.ZipFile(io.BytesIO(self.body)) as archive:
            assert archive.testzip() is None
            return archive.namelist()

    def picture_names(self):
        """The names of the pictures an answer holds: the one picture's, or the ZIP's."""
        kind = self.header("Content-Type")
        if kind in ("image/jpeg", "image/png"):
            assert int(self.header("Content-Length")) == len(self.body)
            assert self.body[:3] == b"\xff\xd8\xff" or self.body[:4] == b"\x89PNG"
            return [re.search(r'filename="([^"]*)"', self.header("Content-Disposition")).group(1)]
        assert kind == "application/zip", kind
        return self.zip_names()

    def zip_entry(self, name):
        with zipfile.ZipFile(io.BytesIO(self.body)) as archive:
            return archive.read(name)


class Server:
    """One dapplewick-server on 127.0.0.1 and a port of its own."""

    def __init__(self, *args, env=None, token=None):
        self.tmp = tempfile.mkdtemp(prefix="dw-server-test-")
        self.run_tmp = os.path.join(self.tmp, "run")
        os.mkdir(self.run_tmp)
        environment = dict(os.environ)
        environment["TMPDIR"] = self.run_tmp
        environment.update(env or {})
        arguments = [SERVER, "--listen", "127.0.0.1:0", *args]
        self.token = token
        if token is not None:
            token_file = os.path.join(self.tmp, "token")
            with open(token_file, "w") as out:
                out.write(token + "\n")
            arguments += ["--token-file", token_file]
        self.log_path = os.path.join(self.tmp, "log")
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen(arguments, env=environment, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.port = None
        deadline = time.monotonic() + 30
        while self.port is None and time.monotonic() < deadline:
            found = re.search(rb"listening on http://127\.0\.0\.1:(\d+)", self.read_log())
            if found:
                self.port = int(found.group(1))
            elif self.process.poll() is not None:
                raise RuntimeError("the server ended: " + self.read_log().decode())
            else:
                time.sleep(0.02)
        if self.port is None:
            raise RuntimeError("the server did not start")

    def read_log(self):
        with open(self.log_path, "rb") as log:
            return log.read()

    def wait_ready(self, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.get("/ready").status == 200:
                return
            time.sleep(0.1)
        raise RuntimeError("the server never became ready")

    def connection(self, timeout=120):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)

    def request(self, method, path, body=None, headers=None, timeout=120):
        headers = dict(headers or {})
        if self.token is not None and "Authorization" not in headers:
            headers["Authorization"] = "Bearer " + self.token
        connection = self.connection(timeout)
        try:
            connection.request(method, path, body=body, headers=headers)
            response = connection.getresponse()
            body = response.read()
            return Answer(response.status,
                          {k.lower(): v for k, v in response.getheaders()}, body)
        finally:
            connection.close()

    def get(self, path, **kwargs):
        return self.request("GET", path, **kwargs)

    def convert(self, files, fields=(), accept=None, headers=None, timeout=120):
        """POST /v1/convert with files as (filename, bytes) and fields as (name, value)."""
        content_type, body = multipart([("file", n, d) for n, d in files], fields)
        headers = dict(headers or {})
        headers["Content-Type"] = content_type
        if accept:
            headers["Accept"] = accept
        return self.request("POST", "/v1/convert", body=body, headers=headers, timeout=timeout)

    def metric(self, name):
        text = self.get("/metrics").body.decode()
        total = 0.0
        for line in text.splitlines():
            if line.startswith(name + " ") or line.startswith(name + "{"):
                total += float(line.rsplit(" ", 1)[1])
        return total

    def helper_pids(self):
        """The helper processes this server started (its children)."""
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                if int(fields[1]) == self.process.pid:
                    pids.append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
        return pids

    def peak_memory_kb(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def server_folders(self):
        """The service folders in the server's TMPDIR (its own, or those of others there)."""
        return sorted(entry for entry in os.listdir(self.run_tmp)
                      if entry.startswith("dapplewick-server-"))

    def request_leftovers(self):
        """Whatever of a request is still on disk: the service's folder holds nothing but
        the lock that says the server lives."""
        found = []
        for entry in self.server_folders():
            root = os.path.join(self.run_tmp, entry)
            found += [os.path.join(root, name) for name in os.listdir(root)
                      if name != "owner.lock"]
        return found

    def all_leftovers(self):
        """Everything in the server's TMPDIR (after it stopped: nothing may be there)."""
        return os.listdir(self.run_tmp)

    def stop(self, sig=signal.SIGTERM, timeout=60):
        """Ends the server (if it still runs) and returns its exit status."""
        if self.process.poll() is None:
            self.process.send_signal(sig)
            try:
                self.process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
                raise
        self.log.close()
        return self.process.returncode

    def close(self):
        try:
            self.stop()
        finally:
            shutil.rmtree(self.tmp, ignore_errors=True)


def documented_errors(guide, manual):
    """The (status, code) pairs the user guide's table of errors and the manual page's ERRORS
    section give, each as a set."""
    with open(guide, encoding="utf-8") as text:
        table = re.search(r"^\| status \| codes \|\n\|---\|---\|\n((?:\|.*\n)+)", text.read(),
                          re.MULTILINE)
    in_guide = set()
    for row in table.group(1).splitlines():
        status, codes = row.strip("|").split("|", 1)
        in_guide |= {(int(status), code) for code in re.findall(r"`([a-z_]+)`", codes)
                     if code != "Retry-After"}
    with open(manual, encoding="utf-8") as text:
        section = re.search(r"^\.SH ERRORS\n(.*?)^\.SH ", text.read(), re.MULTILINE | re.DOTALL)
    in_manual = set()
    for status, body in re.findall(r"^\.B (\d{3})\n(.*?)(?=^\.TP|\Z)", section.group(1),
                                   re.MULTILINE | re.DOTALL):
        in_manual |= {(int(status), code) for code in re.findall(r"\\fB([a-z_]+)\\fR", body)}
    return in_guide, in_manual


def synthetic_deck(slides=3, width=320, height=240, extra=""):
    return (f"synthetic-deck\nslides {slides}\nsize {width} {height}\n{extra}").encode()


def raw_exchange(port, data, read=True, timeout=10):
    """Sends bytes as they are and returns what comes back until the server closes."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(data)
        if not read:
            return b""
        chunks = []
        while True:
            try:
                chunk = s.recv(65536)
            except ConnectionResetError:
                break
            if not chunk:
                break
            chunks.append(chunk)
        return b"".join(chunks)
