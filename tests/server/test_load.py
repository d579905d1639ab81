"""dapplewick-server under load: 8 and then 32 clients at once upload corpus decks for a
bounded time (DW_LOAD_SECONDS each, 8 by default). Every answer is complete and right (a ZIP
with a picture for each slide) or a 503 with Retry-After; afterwards no request is left on
disk and no helper runs; the server's memory stays within a bound."""

import os
import threading
import time
import unittest

from serverkit import Server

CORPUS = os.environ.get("DW_CORPUS", "/work/shared/corpus")
SECONDS = float(os.environ.get("DW_LOAD_SECONDS", "8"))
DECKS = ["pptx/pypptx-table-cells.pptx", "odp/tika-odf13-16x9.odp",
         "ppt/poi-59302-16x9.ppt", "pptx/automizer-smartart-diagrams.pptx"]
# What the server itself may hold at its peak: its code and libraries, the pictures waiting to
# be written (within the render budget) and the requests' buffers.
MEMORY_BOUND_MB = 150


class Load(unittest.TestCase):
    def setUp(self):
        self.decks = []
        for path in DECKS:
            full = os.path.join(CORPUS, path)
            if not os.path.exists(full):
                self.skipTest(f"{full} is not there")
            with open(full, "rb") as deck:
                self.decks.append((os.path.basename(path), deck.read()))
        self.server = Server("--helpers", "2", "--queue", "12", "--timeout", "120")
        self.addCleanup(self.server.close)  # also when what follows fails
        self.server.wait_ready(120)
        # What each deck gives, converted alone.
        self.expected = {}
        for name, data in self.decks:
            answer = self.server.convert([(name, data)], [("width", "320")])
            self.assertEqual(answer.status, 200, answer.body[:300])
            self.expected[name] = sorted(answer.picture_names())

    def tearDown(self):
        server = self.server
        try:
            deadline = time.monotonic() + 10
            while server.request_leftovers() and time.monotonic() < deadline:
                time.sleep(0.1)
            self.assertEqual(server.request_leftovers(), [])
            self.assertEqual(server.stop(), 0)
            self.assertEqual(server.helper_pids(), [])
            self.assertEqual(server.all_leftovers(), [])
        finally:
            server.close()

    def run_clients(self, count):
        outcomes = []
        lock = threading.Lock()
        until = time.monotonic() + SECONDS

        def client(number):
            turn = number
            while time.monotonic() < until:
                name, data = self.decks[turn % len(self.decks)]
                turn += 1
                started = time.monotonic()
                answer = self.server.convert([(name, data)], [("width", "320")], timeout=180)
                took = time.monotonic() - started
                with lock:
                    outcomes.append((name, answer, took))
                if answer.status == 503:
                    time.sleep(min(float(answer.header("Retry-After")), 2))

        threads = [threading.Thread(target=client, args=(n,)) for n in range(count)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        converted = 0
        for name, answer, _ in outcomes:
            if answer.status == 503:
                self.assertEqual(answer.error_code(), "queue_full")
                self.assertGreaterEqual(int(answer.header("Retry-After")), 1)
                continue
            self.assertEqual(answer.status, 200, answer.body[:300])
            self.assertEqual(sorted(answer.picture_names()), self.expected[name])
            converted += 1
        self.assertGreater(converted, 0)
        peak = self.server.peak_memory_kb() / 1024
        times = sorted(took for _, answer, took in outcomes if answer.status == 200)
        print(f"\n{count} clients, {SECONDS:.0f} s: {converted} converted, "
              f"{len(outcomes) - converted} told 503, median {times[len(times) // 2]:.2f} s, "
              f"slowest {times[-1]:.2f} s, server peak {peak:.0f} MB")
        if not os.environ.get("DW_SANITIZED"):
            self.assertLess(peak, MEMORY_BOUND_MB)
        return outcomes

    def test_8_clients(self):
        self.run_clients(8)

    def test_32_clients(self):
        outcomes = self.run_clients(32)
        # 32 clients against a queue of 12: some are told to come back.
        self.assertTrue(any(answer.status == 503 for _, answer, _ in outcomes))


if __name__ == "__main__":
    unittest.main()
