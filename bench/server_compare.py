#!/usr/bin/env python3
"""dapplewick-server side by side with what such services replace, on one typical deck, at 1,
2 and 8 clients at once: each client sends the deck and waits for its pictures, again and
again. Throughput in slides per second and the median and 99th-percentile latency of a
request, for
  - dapplewick-server (warm helpers, one per core), the deck POSTed over HTTP;
  - per request: soffice --convert-to pdf, then pdftoppm -jpeg -r 96 (each client its own
    LibreOffice profile, as concurrent soffice processes need);
  - a warm unoconv --listener, with unoconv -f pdf per request, then pdftoppm.
With a handful of requests per client the 99th percentile is the slowest request.

  bench/server_compare.py [BUILD_DIR] [DECK]     (default: the corpus's oxsdk-o12typical.pptx)
"""

import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "server"))
import serverkit  # noqa: E402

BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build")
CORPUS = os.environ.get("DW_CORPUS", os.path.join(HERE, "..", "..", "..", "shared", "corpus"))
if not os.path.isdir(CORPUS):
    CORPUS = "/work/shared/corpus"
DECK = sys.argv[2] if len(sys.argv) > 2 else os.path.join(CORPUS, "pptx/oxsdk-o12typical.pptx")
REQUESTS = {1: 5, 2: 4, 8: 2}  # per client
# unoconv needs the system's Python, which has LibreOffice's uno module (python3-uno).
UNOCONV = ["/usr/bin/python3", shutil.which("unoconv") or "unoconv"]
serverkit.SERVER = os.path.join(BUILD, "bin", "dapplewick-server")


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def pdf_to_jpegs(pdf, out):
    subprocess.run(["pdftoppm", "-jpeg", "-jpegopt", "quality=85", "-r", "96", pdf,
                    os.path.join(out, "p")], check=True, stderr=subprocess.DEVNULL)
    return len([n for n in os.listdir(out) if n.endswith(".jpg")])


class Soffice:
    name = "soffice --convert-to pdf + pdftoppm, per request"

    def __init__(self, work):
        self.work = work

    def convert(self, client, deck):
        profile = os.path.join(self.work, f"profile{client}")
        with tempfile.TemporaryDirectory(dir=self.work) as out:
            subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                            "--convert-to", "pdf", "--outdir", out, deck], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            pdf = os.path.join(out, os.path.splitext(os.path.basename(deck))[0] + ".pdf")
            return pdf_to_jpegs(pdf, out)

    def close(self):
        pass


class Unoconv:
    name = "unoconv --listener (warm) + unoconv -f pdf + pdftoppm"

    def __init__(self, work):
        self.work = work
        self.port = "2102"
        # A process group of its own: the office it starts goes with it.
        self.listener = subprocess.Popen([*UNOCONV, "--listener", "--port", self.port],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         env=dict(os.environ, HOME=work),
                                         start_new_session=True)
        time.sleep(3)

    def convert(self, client, deck):
        with tempfile.TemporaryDirectory(dir=self.work) as out:
            pdf = os.path.join(out, "deck.pdf")
            subprocess.run([*UNOCONV, "--port", self.port, "-f", "pdf", "-o", pdf, deck],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           env=dict(os.environ, HOME=self.work))
            return pdf_to_jpegs(pdf, out)

    def close(self):
        try:
            os.killpg(self.listener.pid, signal.SIGTERM)
            self.listener.wait(timeout=10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(self.listener.pid, signal.SIGKILL)
            self.listener.wait()


class Service:
    name = "dapplewick-server (warm helpers, one per core)"

    def __init__(self, work):
        self.server = serverkit.Server("--queue", "64", "--timeout", "300")
        self.server.wait_ready(120)
        with open(DECK, "rb") as deck:
            self.data = deck.read()

    def convert(self, client, deck):
        answer = self.server.convert([(os.path.basename(deck), self.data)], timeout=600)
        if answer.status != 200:
            raise RuntimeError(answer.body[:300])
        return len(answer.picture_names())

    def close(self):
        self.server.close()


def measure(setup, clients, slides):
    latencies = []
    failures = []
    lock = threading.Lock()

    def client(number):
        for _ in range(REQUESTS[clients]):
            started = time.monotonic()
            try:
                pictures = setup.convert(number, DECK)
            except Exception as error:  # noqa: BLE001 - reported below
                with lock:
                    failures.append(str(error))
                continue
            took = time.monotonic() - started
            with lock:
                latencies.append(took)
                if pictures != slides:
                    failures.append(f"{pictures} pictures, not {slides}")

    threads = [threading.Thread(target=client, args=(n,)) for n in range(clients)]
    started = time.monotonic()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    wall = time.monotonic() - started
    return {"slides_per_s": len(latencies) * slides / wall, "median": statistics.median(latencies),
            "p99": percentile(latencies, 99), "requests": len(latencies), "failures": failures}


def main():
    for tool in ("soffice", "pdftoppm", "unoconv"):
        if subprocess.run(["which", tool], capture_output=True).returncode != 0:
            sys.exit(f"server_compare.py needs {tool} (Debian: libreoffice-impress, "
                     "poppler-utils, unoconv)")
    print(f"deck: {DECK}")
    print(f"load before: {os.getloadavg()[0]:.2f}, cores: {os.cpu_count()}")
    results = {}
    with tempfile.TemporaryDirectory() as work:
        # The deck's slides, from the service (warm-up, not measured).
        service = Service(work)
        slides = service.convert(0, DECK)
        setups = [service]
        try:
            unoconv = Unoconv(work)
            unoconv.convert(0, DECK)  # warm
            setups.append(unoconv)
            setups.append(Soffice(work))
            for clients in (1, 2, 8):
                for setup in setups:
                    result = measure(setup, clients, slides)
                    results[(setup.name, clients)] = result
                    print(f"{clients} client(s)  {setup.name:58s} "
                          f"{result['slides_per_s']:6.1f} slides/s  median "
                          f"{result['median']:6.2f} s  p99 {result['p99']:6.2f} s  "
                          f"({result['requests']} requests"
                          f"{', ' + str(len(result['failures'])) + ' failed' if result['failures'] else ''})",
                          flush=True)
        finally:
            for setup in setups:
                setup.close()
    print(f"{slides} slides a request")
    for clients in (1, 2, 8):
        ours = results[(Service.name, clients)]
        warm = results[(Unoconv.name, clients)]
        cold = results[(Soffice.name, clients)]
        print(f"{clients} client(s): {ours['slides_per_s'] / warm['slides_per_s']:.1f}x the warm "
              f"listener, {ours['slides_per_s'] / cold['slides_per_s']:.1f}x soffice per request; "
              f"p99 / median {ours['p99'] / ours['median']:.2f}")


if __name__ == "__main__":
    main()
