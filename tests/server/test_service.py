"""dapplewick-server over real HTTP on the loopback, with the synthetic helper (fast): every
kind of answer, every error code, the limits, and what clients and bad luck do to it."""

import json
import os
import shutil
import signal
import socket
import subprocess
import threading
import time
import unittest

from serverkit import (ERRORS_SEEN, Server, documented_errors, multipart, raw_exchange,
                       synthetic_deck)

SYNTHETIC = {"DW_OFFICE_BACKEND": "synthetic"}
PASSWORD = ("fail-open The presentation \"x\" is protected by a password.\n"
            "fail-kind password-protected\n")


def wait_until(predicate, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


def tearDownModule():
    """Every error code the documents give is answered with its status by the cases above, and
    the cases see no other: the documents and the service cannot drift apart. Only when the
    whole module runs (DW_DOCUMENTS, as ctest runs it: the user guide and the manual page)."""
    documents = os.environ.get("DW_DOCUMENTS")
    if not documents:
        return
    guide, manual = documents.split(":")
    in_guide, in_manual = documented_errors(guide, manual)
    problems = []
    if in_guide != in_manual:
        problems.append(f"the user guide and the manual page differ: only in the guide "
                        f"{sorted(in_guide - in_manual)}, only in the manual page "
                        f"{sorted(in_manual - in_guide)}")
    if not_seen := sorted(in_guide - ERRORS_SEEN):
        problems.append(f"documented, but no case was answered so: {not_seen}")
    if undocumented := sorted(ERRORS_SEEN - in_guide):
        problems.append(f"answered, but not documented: {undocumented}")
    if problems:
        raise AssertionError("; ".join(problems))


class ServiceCase(unittest.TestCase):
    server_args = ()
    server_env = {}
    token = None

    def setUp(self):
        self.server = Server("--helpers", "2", *self.server_args,
                             env={**SYNTHETIC, **self.server_env}, token=self.token)
        self.addCleanup(self.server.close)  # also when what follows fails
        self.server.wait_ready()

    def tearDown(self):
        server = self.server
        try:
            # Nothing of any request is left once answered, but the pictures links still
            # lead to (they expire).
            if server.process.poll() is None:
                self.assertTrue(wait_until(lambda: len(server.request_leftovers()) ==
                                           server.metric("dapplewick_links_held"), 5),
                                server.request_leftovers())
            # An idle service ends at once on SIGTERM.
            started = time.monotonic()
            self.assertEqual(server.stop(), 0, server.read_log().decode())
            self.assertLess(time.monotonic() - started, 5)
            self.assertEqual(server.all_leftovers(), [])
            self.assertEqual(server.helper_pids(), [])
        finally:
            server.close()

    def sigterm_while_converting(self, decks):
        """Posts decks from a thread, sends SIGTERM once a helper works on them; returns the
        thread, the list its answer goes to and when the signal went."""
        answers = []
        thread = threading.Thread(target=lambda: answers.append(self.server.convert(decks)))
        thread.start()
        self.assertTrue(wait_until(lambda: self.server.metric("dapplewick_helpers_busy") > 0))
        started = time.monotonic()
        self.server.process.send_signal(signal.SIGTERM)
        return thread, answers, started


class Answers(ServiceCase):
    def test_probes_and_version(self):
        self.assertEqual(self.server.get("/health").json(), {"status": "ok"})
        ready = self.server.get("/ready")
        self.assertEqual((ready.status, ready.json()["helpers"]), (200, 2))
        version = self.server.get("/version").json()
        self.assertRegex(version["version"], r"^\d+\.\d+\.\d+$")
        metrics = self.server.get("/metrics")
        self.assertTrue(metrics.header("Content-Type").startswith("text/plain; version=0.0.4"))
        for family in ("dapplewick_requests_total", "dapplewick_conversion_duration_seconds",
                       "dapplewick_slides_rendered_total", "dapplewick_failures_total",
                       "dapplewick_helpers_busy", "dapplewick_queue_length"):
            self.assertIn(f"# TYPE {family} ", metrics.body.decode())

    def test_one_picture_is_the_picture_itself(self):
        for fields, kind, magic in [
            ((("mode", "first"),), "image/jpeg", b"\xff\xd8\xff"),
            ((("mode", "x"), ("slide", "2"), ("format", "png")), "image/png", b"\x89PNG"),
            ((("mode", "all"), ("direction", "right")), "image/jpeg", b"\xff\xd8\xff"),
        ]:
            with self.subTest(fields=fields):
                answer = self.server.convert([("talk.pptx", synthetic_deck())], fields)
                self.assertEqual(answer.status, 200, answer.body[:300])
                self.assertEqual(answer.header("Content-Type"), kind)
                self.assertTrue(answer.body.startswith(magic))
                self.assertEqual(int(answer.header("Content-Length")), len(answer.body))
                self.assertIn("attachment; filename=\"talk", answer.header("Content-Disposition"))

    def test_several_pictures_come_as_a_zip_named_like_the_command_line(self):
        answer = self.server.convert(
            [("talk.pptx", synthetic_deck(3)), ("talk.pptx", synthetic_deck(1)),
             ("../../etc/passwd", synthetic_deck(1)), ("C:\\Users\\me\\Q3 \u00fcber.odp",
                                                       synthetic_deck(1))],
            [("quality", "90"), ("width", "160")])
        self.assertEqual(answer.status, 200, answer.body[:300])
        self.assertEqual(answer.header("Content-Type"), "application/zip")
        # A name without an extension names its pictures after the whole name.
        self.assertEqual(answer.zip_names(), [
            "talk_Slide1.jpg", "talk_Slide2.jpg", "talk_Slide3.jpg", "talk (2)_Slide1.jpg",
            "passwd_Slide1.jpg", "Q3 \u00fcber_Slide1.jpg"])
        self.assertTrue(answer.zip_entry("talk_Slide2.jpg").startswith(b"\xff\xd8\xff"))

    def test_json_gives_results_and_links_that_expire(self):
        answer = self.server.convert([("talk.pptx", synthetic_deck(2))], [("slides", "2-5")],
                                     accept="application/json")
        self.assertEqual(answer.status, 200)
        result = answer.json()
        (deck,) = result["files"]
        self.assertEqual((deck["name"], deck["status"], deck["slides"]),
                         ("talk.pptx", "converted", 1))
        (picture,) = deck["pictures"]
        self.assertEqual(picture["name"], "talk_Slide2.jpg")
        fetched = self.server.get(picture["url"])
        self.assertEqual((fetched.status, fetched.header("Content-Type")), (200, "image/jpeg"))
        self.assertEqual(len(fetched.body), picture["bytes"])
        self.assertEqual(self.server.get(picture["url"] + "x").status, 404)
        self.assertEqual(self.server.get("/v1/results/0123/talk_Slide2.jpg").status, 404)
        self.assertTrue(wait_until(lambda: self.server.get(picture["url"]).status == 404, 10))
        self.assertTrue(wait_until(lambda: not self.server.request_leftovers(), 5))

    server_args = ("--link-lifetime", "2")


class Curl(ServiceCase):
    server_args = ("--max-upload-mb", "1")

    def curl(self, *args):
        done = subprocess.run(["curl", "-sS", "-o", os.path.join(self.server.tmp, "answer"),
                               "-w", "%{http_code} %{content_type}", *args,
                               f"http://127.0.0.1:{self.server.port}/v1/convert"],
                              capture_output=True, check=True, text=True)
        with open(os.path.join(self.server.tmp, "answer"), "rb") as answer:
            return done.stdout, answer.read()

    def test_curl_uploads(self):
        if shutil.which("curl") is None:
            self.skipTest("curl is not installed")
        deck = os.path.join(self.server.tmp, "my talk.pptx")
        with open(deck, "wb") as out:
            out.write(synthetic_deck(2))
        status, body = self.curl("-F", f"file=@{deck}", "-F", "mode=first")
        self.assertEqual(status, "200 image/jpeg")
        self.assertTrue(body.startswith(b"\xff\xd8"))
        status, body = self.curl("-F", f"file=@{deck}", "-H", "Accept: application/json")
        self.assertEqual(status, "200 application/json")
        self.assertEqual(len(json.loads(body)["files"][0]["pictures"]), 2)
        # Past the limit, curl waits for "100 Continue" and is told 413 before it sends.
        with open(deck, "ab") as out:
            out.write(b"#" * (3 * 1024 * 1024))
        status, body = self.curl("-F", f"file=@{deck}")
        self.assertEqual(status, "413 application/json")
        self.assertEqual(json.loads(body)["error"]["code"], "too_large")


class Errors(ServiceCase):
    server_args = ("--max-upload-mb", "1", "--max-slides", "50", "--max-files", "3",
                   "--timeout", "3")

    def check(self, answer, status, code):
        self.assertEqual((answer.status, answer.error_code()), (status, code), answer.body[:400])
        self.assertEqual(answer.header("Content-Type"), "application/json")
        self.assertTrue(answer.json()["error"]["message"])

    def test_bad_requests(self):
        deck = [("talk.pptx", synthetic_deck())]
        cases = [
            ("bad mode", deck, [("mode", "every")], "bad_option"),
            ("slide without x", deck, [("slide", "2")], "bad_option"),
            ("quality with png", deck, [("format", "png"), ("quality", "50")], "bad_option"),
            ("dpi with width", deck, [("dpi", "200"), ("width", "100")], "bad_option"),
            ("unknown field", deck, [("out", "/etc")], "unknown_field"),
            ("repeated field", deck, [("mode", "each"), ("mode", "all")], "repeated_field"),
            ("no file", [], [("mode", "each")], "no_file"),
        ]
        for name, files, fields, code in cases:
            with self.subTest(name):
                self.check(self.server.convert(files, fields), 400, code)

    def test_malformed_forms(self):
        content_type, body = multipart([("file", "talk.pptx", synthetic_deck())])
        boundary = content_type.split("=", 1)[1]
        cases = [
            ("cut short", content_type, body[: len(body) // 2]),
            ("no closing delimiter", content_type, body[: -len(boundary) - 6]),
            ("part without a name", content_type,
             f"--{boundary}\r\nContent-Disposition: form-data\r\n\r\nx\r\n--{boundary}--\r\n"
             .encode()),
            ("garbage", content_type, b"\x00" * 1000),
        ]
        for name, kind, data in cases:
            with self.subTest(name):
                self.check(self.server.request("POST", "/v1/convert", body=data,
                                               headers={"Content-Type": kind}),
                           400, "malformed_multipart")
        self.check(self.server.request("POST", "/v1/convert", body=b"{}",
                                       headers={"Content-Type": "application/json"}),
                   415, "unsupported_media_type")

    def test_limits(self):
        big = synthetic_deck() + b"#" * (1200 * 1024)
        self.check(self.server.convert([("big.pptx", big)]), 413, "too_large")
        four = [(f"d{i}.pptx", synthetic_deck(1)) for i in range(4)]
        self.check(self.server.convert(four), 413, "too_many_files")
        # A deck of 10,000 slides costs no more than the limit allows.
        started = time.monotonic()
        self.check(self.server.convert([("huge.pptx", synthetic_deck(10000, 64, 48))]),
                   413, "too_many_slides")
        self.assertLess(time.monotonic() - started, 10)

    def test_decks_that_cannot_be_converted(self):
        cases = [
            ("not a presentation", b"plain text, no deck", 415, "not_a_presentation"),
            ("a PDF", b"%PDF-1.4\n", 415, "not_a_presentation"),
            ("password", synthetic_deck(extra=PASSWORD), 422, "password_protected"),
            ("damaged", synthetic_deck(extra="fail-open The file is damaged.\n"
                                             "fail-kind unreadable\n"), 422, "unreadable"),
            ("helper dies", synthetic_deck(extra="crash-export 1\n"), 422, "helper_lost"),
            ("anything else", synthetic_deck(extra="fail-export 1 Slide 1 cannot be drawn.\n"),
             422, "conversion_failed"),
        ]
        for name, data, status, code in cases:
            with self.subTest(name):
                self.check(self.server.convert([("x.pptx", data)]), status, code)
        self.check(self.server.convert([("x.pptx", synthetic_deck(3))],
                                       [("mode", "x"), ("slide", "9")]), 422, "no_such_slide")
        # Larger than the helper can hand over, whatever the words say.
        self.check(self.server.convert([("x.pptx", synthetic_deck(1))],
                                       [("width", "20000"), ("height", "20000")]),
                   422, "picture_too_large")
        # JSON: the results of the files that did convert come with the error.
        answer = self.server.convert([("good.pptx", synthetic_deck(1)),
                                      ("bad.pptx", synthetic_deck(extra=PASSWORD))],
                                     accept="application/json")
        self.check(answer, 422, "password_protected")
        good, bad = answer.json()["files"]
        self.assertEqual((good["status"], bad["status"]), ("converted", "failed"))
        self.assertEqual(bad["error"]["code"], "password_protected")
        self.assertIn("bad.pptx", bad["error"]["message"])
        self.assertNotIn("upload-", answer.body.decode())
        failures = self.server.get("/metrics").body.decode()
        self.assertIn('dapplewick_failures_total{cause="password_protected"} 2', failures)

    def test_past_the_time_limit(self):
        started = time.monotonic()
        self.check(self.server.convert([("slow.pptx", synthetic_deck(extra="hang-export 2\n"))]),
                   504, "timeout")
        self.assertLess(time.monotonic() - started, 8)

    def test_routes_and_methods(self):
        self.check(self.server.get("/nothing"), 404, "not_found")
        answer = self.server.get("/v1/convert")
        self.check(answer, 405, "method_not_allowed")
        self.assertEqual(answer.header("Allow"), "POST")
        self.check(self.server.request("DELETE", "/health"), 405, "method_not_allowed")


class Memory(ServiceCase):
    server_env = {"DW_OFFICE_MEMORY_MB": "256"}

    def test_a_deck_that_needs_more_memory_than_a_helper_may_have(self):
        answer = self.server.convert([("heavy.pptx", synthetic_deck(extra="allocate-open 400\n"))])
        self.assertEqual((answer.status, answer.error_code()), (422, "too_much_memory"),
                         answer.body[:400])
        self.assertEqual(self.server.convert([("t.pptx", synthetic_deck())]).status, 200)


class Token(ServiceCase):
    token = "s3cret-token"

    def test_requests_need_the_token_but_probes_do_not(self):
        for authorization in ({"Authorization": "Bearer wrong"}, {"Authorization": "Basic x"},
                              {"Authorization": "Bearer s3cret-token-longer"}):
            with self.subTest(authorization):
                answer = self.server.convert([("t.pptx", synthetic_deck())], headers=authorization)
                self.assertEqual((answer.status, answer.error_code()), (401, "unauthorized"))
                self.assertEqual(answer.header("WWW-Authenticate"), "Bearer")
                self.assertEqual(self.server.get("/metrics", headers=authorization).status, 401)
        self.assertEqual(self.server.convert([("t.pptx", synthetic_deck())]).status, 200)
        no_token = {"Authorization": ""}
        self.assertEqual(self.server.get("/health", headers=no_token).status, 200)
        self.assertEqual(self.server.get("/ready", headers=no_token).status, 200)


class Queue(ServiceCase):
    server_args = ("--queue", "2")

    def test_a_full_queue_says_when_to_come_back(self):
        slow = [("slow.pptx", synthetic_deck(2, extra="delay-export 1500\n"))]
        answers = []
        threads = [threading.Thread(target=lambda: answers.append(self.server.convert(slow)))
                   for _ in range(2)]
        for thread in threads:
            thread.start()
        self.assertTrue(wait_until(lambda: self.server.metric("dapplewick_requests_in_progress")
                                   == 2))
        refused = self.server.convert([("t.pptx", synthetic_deck())])
        self.assertEqual((refused.status, refused.error_code()), (503, "queue_full"))
        self.assertGreaterEqual(int(refused.header("Retry-After")), 1)
        for thread in threads:
            thread.join()
        self.assertEqual([a.status for a in answers], [200, 200])


class Faults(ServiceCase):
    server_args = ("--header-timeout", "1", "--timeout", "20")

    def test_a_helper_killed_during_a_request_costs_nothing_of_the_others(self):
        slow = synthetic_deck(6, extra="delay-export 300\n")
        answers = {}

        def convert(name):
            answers[name] = self.server.convert([(name + ".pptx", slow)])

        threads = [threading.Thread(target=convert, args=(n,)) for n in ("a", "b")]
        for thread in threads:
            thread.start()
        self.assertTrue(wait_until(lambda: self.server.metric("dapplewick_helpers_busy") == 2))
        time.sleep(0.5)
        os.kill(self.server.helper_pids()[0], signal.SIGKILL)
        for thread in threads:
            thread.join()
        # The request whose helper was killed fails with a clear error; the other one is
        # untouched.
        statuses = sorted(answer.status for answer in answers.values())
        self.assertEqual(statuses, [200, 422], [a.body[:300] for a in answers.values()])
        for answer in answers.values():
            if answer.status == 200:
                self.assertEqual(len(answer.zip_names()), 6)
            else:
                self.assertEqual(answer.error_code(), "helper_lost")
                self.assertIn("stopped unexpectedly", answer.json()["error"]["message"])
        self.assertEqual(self.server.convert([("c.pptx", synthetic_deck())]).status, 200)

    def test_a_client_gone_during_upload_leaves_nothing(self):
        content_type, body = multipart([("file", "t.pptx", synthetic_deck() + b"#" * 200000)])
        head = (f"POST /v1/convert HTTP/1.1\r\nHost: x\r\nContent-Type: {content_type}\r\n"
                f"Content-Length: {len(body)}\r\n\r\n").encode()
        raw_exchange(self.server.port, head + body[:100000], read=False)
        self.assertTrue(wait_until(
            lambda: self.server.metric("dapplewick_requests_in_progress") == 0))

    def test_a_client_gone_during_the_conversion_stops_it(self):
        content_type, body = multipart(
            [("file", "t.pptx", synthetic_deck(40, extra="delay-export 250\n"))])
        head = (f"POST /v1/convert HTTP/1.1\r\nHost: x\r\nContent-Type: {content_type}\r\n"
                f"Content-Length: {len(body)}\r\n\r\n").encode()
        with socket.create_connection(("127.0.0.1", self.server.port)) as s:
            s.sendall(head + body)
            self.assertTrue(wait_until(lambda: self.server.metric("dapplewick_helpers_busy") > 0))
        started = time.monotonic()
        self.assertTrue(wait_until(
            lambda: self.server.metric("dapplewick_requests_in_progress") == 0))
        self.assertLess(time.monotonic() - started, 5)  # not the 10 s the deck would take
        self.assertIn(b"499 client_gone", self.server.read_log())

    def test_a_client_gone_during_download(self):
        content_type, body = multipart([("file", "t.pptx", synthetic_deck(30, 1600, 1200))],
                                       [("format", "png")])
        head = (f"POST /v1/convert HTTP/1.1\r\nHost: x\r\nContent-Type: {content_type}\r\n"
                f"Content-Length: {len(body)}\r\n\r\n").encode()
        with socket.create_connection(("127.0.0.1", self.server.port)) as s:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            s.sendall(head + body)
            self.assertTrue(s.recv(1000).startswith(b"HTTP/1.1 200"))
        self.assertTrue(wait_until(
            lambda: self.server.metric("dapplewick_requests_in_progress") == 0))
        self.assertEqual(self.server.convert([("t.pptx", synthetic_deck())]).status, 200)

    def test_headers_sent_byte_by_byte_are_cut_off(self):
        started = time.monotonic()
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=10) as s:
            closed = False
            for byte in b"GET /health HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 100:
                try:
                    s.sendall(bytes([byte]))
                    time.sleep(0.05)
                except OSError:
                    closed = True
                    break
                if time.monotonic() - started > 5:
                    break
            if not closed:
                closed = s.recv(100) == b""
        self.assertTrue(closed)
        self.assertLess(time.monotonic() - started, 3)  # the header timeout is 1 s
        self.assertEqual(self.server.get("/health").status, 200)

    def test_sigterm_lets_the_requests_held_finish_then_ends(self):
        slow = [("slow.pptx", synthetic_deck(4, extra="delay-export 400\n"))]
        thread, answers, started = self.sigterm_while_converting(slow)
        self.assertTrue(wait_until(lambda: self.server.get("/ready").status == 503, 3))
        late = self.server.convert([("t.pptx", synthetic_deck())])
        self.assertEqual((late.status, late.error_code()), (503, "shutting_down"))
        thread.join()
        self.assertEqual(answers[0].status, 200)
        self.assertEqual(self.server.process.wait(timeout=10), 0)
        self.assertLess(time.monotonic() - started, 10)


class Unavailable(unittest.TestCase):
    def test_without_a_helper_it_is_live_but_not_ready(self):
        server = Server("--helpers", "1", env={**SYNTHETIC, "DW_OFFICE_HELPER": "/nonexistent"})
        try:
            self.assertTrue(wait_until(lambda: server.get("/ready").status == 503 and
                                       server.get("/ready").error_code() == "unavailable"))
            self.assertEqual(server.get("/health").status, 200)
            answer = server.convert([("t.pptx", synthetic_deck())])
            self.assertEqual((answer.status, answer.error_code()), (503, "unavailable"))
            self.assertGreaterEqual(int(answer.header("Retry-After")), 1)
            self.assertEqual(server.stop(), 0)
            self.assertEqual(server.all_leftovers(), [])
        finally:
            server.close()


class KilledServer(unittest.TestCase):
    def test_a_start_removes_the_folder_of_a_killed_server_and_no_live_ones(self):
        killed = Server("--helpers", "1", env=SYNTHETIC)
        self.addCleanup(killed.close)  # last: its TMPDIR is the others' too
        shared = {**SYNTHETIC, "TMPDIR": killed.run_tmp}
        killed.wait_ready()
        [killed_folder] = killed.server_folders()
        live = Server("--helpers", "1", env=shared)
        self.addCleanup(live.close)
        live.wait_ready()
        [live_folder] = [f for f in killed.server_folders() if f != killed_folder]
        self.assertEqual(killed.stop(signal.SIGKILL), -signal.SIGKILL)
        self.assertIn(killed_folder, killed.server_folders())

        third = Server("--helpers", "1", env=shared)
        self.addCleanup(third.close)
        third.wait_ready()
        folders = killed.server_folders()
        self.assertNotIn(killed_folder, folders)
        self.assertIn(live_folder, folders)
        self.assertEqual(len(folders), 2)
        self.assertEqual(live.convert([("t.pptx", synthetic_deck())]).status, 200)


class Drain(ServiceCase):
    server_args = ("--drain-timeout", "1")

    def test_sigterm_stops_what_outlasts_the_drain(self):
        slow = [("slow.pptx", synthetic_deck(50, extra="delay-export 300\n"))]
        thread, answers, started = self.sigterm_while_converting(slow)
        self.assertEqual(self.server.process.wait(timeout=15), 0)
        self.assertLess(time.monotonic() - started, 8)
        thread.join()
        self.assertEqual((answers[0].status, answers[0].error_code()), (503, "shutting_down"))


if __name__ == "__main__":
    unittest.main()
