#!/usr/bin/env python3
"""dapplewick-server while attackers hold slow uploads and idle connections: 200 conversions
of a corpus deck by 4 clients, first on a quiet service, then beside 20 uploads that send one
byte every 5 s and 300 connections that send nothing (each opened again as soon as the
service cuts it off, a tenth of a second later; from 127.0.0.2, another client address than
the real clients'), while /health is asked every 100 ms. The attackers and the prober are
processes of their own, so that neither the clients' nor the attackers' Python threads delay
what the prober measures. Prints the conversions' statuses,
their median and 99th-percentile times in both runs, and /health's latency under attack.

  bench/server_slow_clients.py [BUILD_DIR] [DECK]   (default: pptx/pypptx-table-cells.pptx)
"""

import os
import socket
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "server"))
import serverkit  # noqa: E402

BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build")
CORPUS = os.environ.get("DW_CORPUS", "/work/shared/corpus")
DECK = sys.argv[2] if len(sys.argv) > 2 else os.path.join(CORPUS, "pptx/pypptx-table-cells.pptx")
CONVERSIONS, CLIENTS, SLOW, IDLE = 200, 4, 20, 300
ATTACKER = ("127.0.0.2", 0)
serverkit.SERVER = os.path.join(BUILD, "bin", "dapplewick-server")


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def conversions(server, data):
    results, lock, left = [], threading.Lock(), [CONVERSIONS]

    def client():
        while True:
            with lock:
                if left[0] == 0:
                    return
                left[0] -= 1
            started = time.monotonic()
            answer = server.convert([(os.path.basename(DECK), data)], [("width", "320")],
                                    timeout=300)
            with lock:
                results.append((answer.status, time.monotonic() - started))

    threads = [threading.Thread(target=client) for _ in range(CLIENTS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return results


def attackers(port, stop):
    """20 slow uploads and 300 idle connections, each opened again once cut off."""
    content_type, body = serverkit.multipart([("file", "x.pptx", b"#" * 5_000_000)])
    head = (f"POST /v1/convert HTTP/1.1\r\nHost: x\r\nContent-Type: {content_type}\r\n"
            f"Content-Length: {len(body)}\r\n\r\n").encode()

    def slow():
        while not stop.is_set():
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=30,
                                              source_address=ATTACKER) as s:
                    s.sendall(head)
                    while not stop.wait(5):
                        s.sendall(b"-")
            except OSError:
                time.sleep(0.2)

    def idle():
        while not stop.is_set():
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=600,
                                              source_address=ATTACKER) as s:
                    s.settimeout(1)
                    while not stop.is_set():
                        try:
                            if s.recv(1) == b"":
                                break
                        except socket.timeout:
                            continue
                time.sleep(0.1)
            except OSError:
                time.sleep(0.2)

    threads = [threading.Thread(target=slow, daemon=True) for _ in range(SLOW)]
    threads += [threading.Thread(target=idle, daemon=True) for _ in range(IDLE)]
    for thread in threads:
        thread.start()
    return threads


def health_prober(port, stop):
    """Asks /health every 100 ms until stop is set (in a process of its own); prints
    each latency."""
    while not stop.is_set():
        started = time.monotonic()
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
                s.sendall(b"GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                answer = s.recv(100)
            status = int(answer.split()[1]) if answer.startswith(b"HTTP/1.1") else 0
        except (OSError, ValueError, IndexError):
            status = 0
        print(status, time.monotonic() - started, flush=True)
        stop.wait(0.1)


def child(role, port):
    """The attackers or the prober, until standard input closes."""
    stop = threading.Event()
    threading.Thread(target=lambda: (sys.stdin.read(), stop.set()), daemon=True).start()
    if role == "--attack":
        attackers(port, stop)
        stop.wait()
    else:
        health_prober(port, stop)


def spawn(role, port):
    import subprocess
    return subprocess.Popen([sys.executable, os.path.abspath(__file__), role, str(port)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)


def summary(name, results):
    statuses = {}
    for status, _ in results:
        statuses[status] = statuses.get(status, 0) + 1
    times = [t for status, t in results if status == 200]
    print(f"{name}: {statuses}, median {percentile(times, 50):.2f} s, "
          f"p99 {percentile(times, 99):.2f} s")
    return percentile(times, 99)


def main():
    with open(DECK, "rb") as deck:
        data = deck.read()
    server = serverkit.Server("--helpers", "2", "--queue", "16", "--timeout", "120")
    try:
        server.wait_ready(120)
        server.convert([(os.path.basename(DECK), data)])  # warm
        quiet = summary("quiet", conversions(server, data))
        attack = spawn("--attack", server.port)
        time.sleep(3)
        prober = spawn("--probe", server.port)
        loaded = summary(f"beside {SLOW} slow uploads and {IDLE} idle connections",
                         conversions(server, data))
        output, _ = prober.communicate("")
        attack.communicate("")
        latencies = [(int(line.split()[0]), float(line.split()[1]))
                     for line in output.splitlines() if line.strip()]
        ok = [t for status, t in latencies if status == 200]
        print(f"/health meanwhile: {len(ok)} of {len(latencies)} answered 200, median "
              f"{percentile(ok, 50) * 1000:.1f} ms, p99 {percentile(ok, 99) * 1000:.1f} ms, "
              f"slowest {max(ok) * 1000:.1f} ms")
        print(f"p99 under attack / quiet: {loaded / quiet:.2f}")
        print(f"uploads cut off, connections refused: "
              f"{server.read_log().count(b'upload_too_slow')} logged lines of upload_too_slow, "
              f"{server.metric('dapplewick_connections_refused_total'):.0f} refused")
    finally:
        server.close()


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] in ("--attack", "--probe"):
        child(sys.argv[1], int(sys.argv[2]))
    else:
        main()
