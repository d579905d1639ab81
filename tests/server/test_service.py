"""dapplewick-server over real HTTP on the loopback, with the synthetic helper (fast): every
kind of answer, every error code, the limits, and what clients and bad luck do to it."""

import http.server
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest

from serverkit import (ERRORS_SEEN, SERVER, Server, documented_errors, multipart,
                       raw_exchange, synthetic_deck)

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
                self.assertTrue(wait_until(lambda: not server.request_leftovers(), 5),
                                server.request_leftovers())
                self.assertTrue(wait_until(lambda: len(server.kept_results()) ==
                                           server.metric("dapplewick_links_held"), 7))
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
        # Which walls of the helpers' jail are up: each one named, "up" or why not.
        self.assertEqual(set(version["jail"]), {"mount namespace", "landlock", "syscall filter",
                                                "network namespace", "capabilities",
                                                "scratch limit"})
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

    def test_fonts_drawn_with_other_families_are_told_in_json_and_in_a_header(self):
        fonts = "font Segoe UI = DejaVu Sans\nfont Calibri = Carlito\nfont Arial = Arial\n"
        answer = self.server.convert([("talk.pptx", synthetic_deck(1, extra=fonts))],
                                     accept="application/json")
        self.assertEqual(answer.status, 200, answer.body[:300])
        (deck,) = answer.json()["files"]
        kinds = {font["requested"]: (font["used"], font["kind"]) for font in deck["fonts"]}
        self.assertEqual(kinds, {"Segoe UI": (["DejaVu Sans"], "substituted"),
                                 "Calibri": (["Carlito"], "compatible"),
                                 "Arial": (["Arial"], "present")})
        picture = self.server.convert([("talk.pptx", synthetic_deck(1, extra=fonts))])
        self.assertEqual(picture.header("Content-Type"), "image/jpeg")
        self.assertEqual(sorted(picture.header("Dapplewick-Fonts").split(", ")),
                         ["Calibri=Carlito;compatible", "Segoe%20UI=DejaVu%20Sans;substituted"])
        plain = self.server.convert([("plain.pptx", synthetic_deck(1, extra="font Arial = Arial\n"))])
        self.assertIsNone(plain.header("Dapplewick-Fonts"))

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
        # Signed with their expiry: a link made longer is no link.
        base, query = picture["url"].split("?")
        expires = int(query.split("expires=")[1].split("&")[0])
        forged = picture["url"].replace(f"expires={expires}", f"expires={expires + 3600}")
        self.assertEqual(self.server.get(forged).status, 404)
        self.assertEqual(self.server.get(base).status, 404)
        # The uploads went with the answer: only the pictures are kept, until they expire.
        self.assertFalse(self.server.request_leftovers())
        self.assertTrue(wait_until(lambda: self.server.get(picture["url"]).status == 404, 10))
        self.assertTrue(wait_until(lambda: not self.server.kept_results(), 10))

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
            ("skip-hidden other than true or false", deck, [("skip-hidden", "yes")],
             "bad_option"),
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
            # Lost on its second try too: the helper's failing, a fault of the service's.
            ("helper dies", synthetic_deck(extra="crash-export 1\n"), 502, "helper_lost"),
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
        # A body sent with a method a conversion is not asked with is read and dropped.
        self.check(self.server.request("PUT", "/v1/convert", body=b"x" * 5000,
                                       headers={"Content-Type": "text/plain"}),
                   405, "method_not_allowed")
        self.assertEqual(self.server.get("/health").status, 200)


class Memory(ServiceCase):
    server_env = {"DW_OFFICE_MEMORY_MB": "256"}

    def test_a_deck_that_needs_more_memory_than_a_helper_may_have(self):
        answer = self.server.convert([("heavy.pptx", synthetic_deck(extra="allocate-open 400\n"))])
        self.assertEqual((answer.status, answer.error_code()), (422, "too_much_memory"),
                         answer.body[:400])
        self.assertEqual(self.server.convert([("t.pptx", synthetic_deck())]).status, 200)

    def test_a_deck_that_needs_more_scratch_space_than_a_helper_may_have(self):
        deck = synthetic_deck(extra="fail-open The presentation needs more temporary space than "
                                    "allowed (256 MB).\nfail-kind too-much-scratch-space\n")
        answer = self.server.convert([("video.pptx", deck)])
        self.assertEqual((answer.status, answer.error_code()), (422, "too_much_scratch_space"),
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


class Cors(ServiceCase):
    server_args = ("--cors-origin", "https://app.example")

    def test_only_an_allowed_origin_is_told_it_may_read(self):
        allowed = {"Origin": "https://app.example"}
        answer = self.server.get("/version", headers=allowed)
        self.assertEqual(answer.header("Access-Control-Allow-Origin"), "https://app.example")
        self.assertIn("X-Request-Id", answer.header("Access-Control-Expose-Headers"))
        other = self.server.get("/version", headers={"Origin": "https://evil.example"})
        self.assertIsNone(other.header("Access-Control-Allow-Origin"))
        preflight = self.server.request("OPTIONS", "/v1/jobs", headers={
            **allowed, "Access-Control-Request-Method": "POST"})
        self.assertEqual(preflight.status, 204)
        self.assertIn("POST", preflight.header("Access-Control-Allow-Methods"))
        self.assertIn("Authorization", preflight.header("Access-Control-Allow-Headers"))
        self.assertEqual(self.server.request("OPTIONS", "/v1/jobs", headers={
            "Origin": "https://evil.example"}).status, 405)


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
        # The deck whose helper was killed is converted again: both answers are whole.
        for answer in answers.values():
            self.assertEqual(answer.status, 200, answer.body[:300])
            self.assertEqual(len(answer.zip_names()), 6)
        self.assertEqual(self.server.convert([("c.pptx", synthetic_deck())]).status, 200)

    def test_a_stopped_helper_is_replaced_and_blocks_nobody(self):
        slow = synthetic_deck(8, extra="delay-export 200\n")
        answers = {}
        thread = threading.Thread(
            target=lambda: answers.setdefault("big", self.server.convert([("big.pptx", slow)])))
        thread.start()
        self.assertTrue(wait_until(lambda: self.server.metric("dapplewick_helpers_busy") > 0))
        time.sleep(0.3)
        stopped = self.server.helper_pids()
        for pid in stopped:
            os.kill(pid, signal.SIGSTOP)
        try:
            # Within a couple of seconds the stopped helpers are out of rotation and replaced;
            # meanwhile /ready says so, and a small request is served by a fresh helper.
            def stalled():
                ready = self.server.get("/ready")
                return ready.status == 503 and ready.error_code() == "helpers_stalled"
            self.assertTrue(wait_until(stalled, 5))
            started = time.monotonic()
            small = self.server.convert([("small.pptx", synthetic_deck(1))])
            self.assertEqual(small.status, 200, small.body[:300])
            self.assertLess(time.monotonic() - started, 8)
            thread.join()
            self.assertEqual(answers["big"].status, 200, answers["big"].body[:300])
            self.assertEqual(len(answers["big"].zip_names()), 8)
            ready = self.server.get("/ready")
            self.assertEqual((ready.status, ready.json()["stalled"]), (200, 0))
        finally:
            for pid in stopped:
                try:
                    os.kill(pid, signal.SIGCONT)
                except ProcessLookupError:
                    pass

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
        self.assertIn(b"\"status\":499", self.server.read_log())
        self.assertIn(b"\"code\":\"client_gone\"", self.server.read_log())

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


class SlowClients(ServiceCase):
    server_args = ("--queue", "2", "--max-uploads", "6", "--max-connections", "24",
                   "--max-connections-per-client", "12", "--min-upload-rate", "4")

    def stalled_upload(self):
        """A conversion whose upload stops after its first bytes: a socket left open."""
        content_type, body = multipart([("file", "t.pptx", synthetic_deck() + b"#" * 50000)])
        s = socket.create_connection(("127.0.0.1", self.server.port), timeout=30)
        s.sendall((f"POST /v1/convert HTTP/1.1\r\nHost: x\r\nContent-Type: {content_type}\r\n"
                   f"Content-Length: {len(body)}\r\n\r\n").encode() + body[:300])
        self.addCleanup(s.close)
        return s

    def test_slow_uploads_cost_the_conversions_nothing_and_are_cut_off(self):
        slow = [self.stalled_upload() for _ in range(4)]
        self.assertTrue(wait_until(lambda: self.server.metric("dapplewick_uploads_in_progress")
                                   == 4))
        # Two places in the queue, four uploads stuck: conversions go through all the same.
        for _ in range(3):
            answer = self.server.convert([("t.pptx", synthetic_deck(2))])
            self.assertEqual(answer.status, 200, answer.body[:300])
        # With every upload place taken, the next is told at once.
        slow += [self.stalled_upload() for _ in range(2)]
        self.assertTrue(wait_until(lambda: self.server.metric("dapplewick_uploads_in_progress")
                                   == 6))
        full = self.server.convert([("t.pptx", synthetic_deck(2))])
        self.assertEqual((full.status, full.error_code()), (503, "too_many_uploads"))
        self.assertGreaterEqual(int(full.header("Retry-After")), 1)
        # Under 4 KB a second over 10 s, each is cut off and logged with its cause.
        self.assertTrue(wait_until(lambda: self.server.metric("dapplewick_uploads_in_progress")
                                   == 0, 20))
        for s in slow:
            self.assertEqual(s.recv(100), b"")
        log = [json.loads(line) for line in self.server.read_log().splitlines()
               if line.startswith(b"{")]
        cut = [line for line in log if line.get("code") == "upload_too_slow"]
        self.assertTrue(cut, log)
        self.assertEqual(cut[0]["status"], 408)

    def test_idle_connections_never_keep_a_probe_waiting(self):
        idle = [socket.create_connection(("127.0.0.1", self.server.port), timeout=10)
                for _ in range(40)]
        time.sleep(1.2)  # past the moment a new connection has for its first headers
        try:
            for _ in range(5):
                started = time.monotonic()
                self.assertEqual(self.server.get("/health").status, 200)
                self.assertLess(time.monotonic() - started, 1.0)
            # The connections idle longest made room: the first ones were cut off.
            self.assertEqual(idle[0].recv(100), b"")
            self.assertEqual(self.server.convert([("t.pptx", synthetic_deck(1))]).status, 200)
        finally:
            for s in idle:
                s.close()

    def test_a_request_id_is_echoed_and_logged(self):
        answer = self.server.get("/health", headers={"X-Request-Id": "trace-42"})
        self.assertEqual(answer.header("X-Request-Id"), "trace-42")
        made = self.server.get("/health", headers={"X-Request-Id": "bad id\u00e9"})
        self.assertRegex(made.header("X-Request-Id"), r"^[0-9a-f]{16}$")
        self.assertTrue(wait_until(lambda: b'"id":"trace-42"' in self.server.read_log()))
        line = next(json.loads(l) for l in self.server.read_log().splitlines()
                    if b'"id":"trace-42"' in l)
        for field in ("time", "method", "path", "status", "bytesIn", "bytesOut", "slides",
                      "seconds"):
            self.assertIn(field, line)
        self.assertEqual((line["method"], line["path"], line["status"]), ("GET", "/health", 200))


class RefusalsCounted(ServiceCase):
    server_args = ("--queue", "1")

    def test_repeated_refusals_from_one_client_are_counted_not_logged_one_by_one(self):
        slow = [("slow.pptx", synthetic_deck(2, extra="delay-export 1500\n"))]
        thread = threading.Thread(target=lambda: self.server.convert(slow))
        thread.start()
        self.assertTrue(wait_until(lambda: self.server.metric("dapplewick_requests_in_progress")
                                   == 1))
        for _ in range(30):
            self.assertEqual(self.server.convert([("t.pptx", synthetic_deck())]).status, 503)
        thread.join()
        lines = [json.loads(l) for l in self.server.read_log().splitlines()
                 if l.startswith(b"{")]
        self.assertEqual(len([l for l in lines if l.get("code") == "queue_full"]), 1)
        self.assertTrue(wait_until(lambda: b'"event":"refused"' in self.server.read_log(), 15))
        counted = next(json.loads(l) for l in self.server.read_log().splitlines()
                       if b'"event":"refused"' in l)
        self.assertEqual((counted["code"], counted["count"]), ("queue_full", 29))


def wait_for_job(server, job_id, timeout=30):
    """The job's record once it has finished."""
    deadline = time.monotonic() + timeout
    while True:
        record = server.get(f"/v1/jobs/{job_id}").json()
        if record["state"] in ("done", "failed", "cancelled") or time.monotonic() > deadline:
            return record
        time.sleep(0.1)


class CallbackCatcher(http.server.BaseHTTPRequestHandler):
    caught = []

    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        CallbackCatcher.caught.append((self.path, self.headers["Content-Type"], json.loads(body)))
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


class Jobs(ServiceCase):
    def setUp(self):
        self.catcher = http.server.HTTPServer(("127.0.0.1", 0), CallbackCatcher)
        threading.Thread(target=self.catcher.serve_forever, daemon=True).start()
        self.addCleanup(self.catcher.server_close)
        self.addCleanup(self.catcher.shutdown)
        self.server_args = ("--callback-host", "127.0.0.1", "--job-lifetime", "3")
        super().setUp()

    def test_a_job_reports_its_progress_results_and_pictures(self):
        started = self.server.post_job([("talk.pptx", synthetic_deck(12, extra="delay-export 300\n")),
                                        ("notes.txt", b"no deck")])
        self.assertEqual(started.status, 202, started.body[:300])
        job = started.json()
        self.assertEqual(started.header("Location"), f"/v1/jobs/{job['id']}")
        self.assertIn(job["state"], ("queued", "running"))
        # Slides done of the slides counted, as it goes.
        seen = set()
        while True:
            record = self.server.get(job["location"]).json()
            seen.add((record["slidesDone"], record["slidesTotal"]))
            if record["state"] not in ("queued", "running"):
                break
            time.sleep(0.2)
        self.assertTrue(any(0 < done < total for done, total in seen), seen)
        self.assertEqual(record["state"], "failed")  # the text file is no presentation
        talk, notes = record["files"]
        self.assertEqual((talk["status"], notes["error"]["code"]), ("converted", "not_a_presentation"))
        self.assertEqual(record["error"]["code"], "not_a_presentation")
        first = self.server.get(talk["pictures"][0]["url"])
        self.assertEqual((first.status, len(first.body)), (200, talk["pictures"][0]["bytes"]))
        self.assertEqual(len(self.server.get(record["pictures"]).zip_names()), 12)
        # A finished job is removed with its pictures; after its lifetime it is gone anyway.
        self.assertEqual(self.server.request("DELETE", job["location"]).status, 204)
        self.assertEqual(self.server.get(job["location"]).status, 404)
        self.assertEqual(self.server.get(talk["pictures"][0]["url"]).status, 404)
        other = self.server.post_job([("a.pptx", synthetic_deck(1))]).json()
        self.assertEqual(wait_for_job(self.server, other["id"])["state"], "done")
        self.assertTrue(wait_until(lambda: self.server.get(other["location"]).status == 404, 12))

    def test_a_callback_goes_only_to_a_host_the_operator_allowed(self):
        CallbackCatcher.caught.clear()
        url = f"http://127.0.0.1:{self.catcher.server_port}/done?job=1"
        job = self.server.post_job([("a.pptx", synthetic_deck(2))], [("callback", url)]).json()
        self.assertTrue(wait_until(lambda: CallbackCatcher.caught, 15))
        path, kind, record = CallbackCatcher.caught[0]
        self.assertEqual((path, kind), ("/done?job=1", "application/json"))
        self.assertEqual((record["id"], record["state"]), (job["id"], "done"))
        for refused in ("http://169.254.169.254/latest", "file:///etc/passwd",
                        "http://user@127.0.0.1/x", "ftp://127.0.0.1/x"):
            with self.subTest(refused):
                answer = self.server.post_job([("a.pptx", synthetic_deck(1))],
                                              [("callback", refused)])
                self.assertEqual((answer.status, answer.error_code()), (400, "bad_option"))
        # Only jobs take a callback.
        answer = self.server.convert([("a.pptx", synthetic_deck(1))], [("callback", url)])
        self.assertEqual((answer.status, answer.error_code()), (400, "unknown_field"))

    def test_a_job_is_cancelled(self):
        job = self.server.post_job([("slow.pptx", synthetic_deck(40, extra="delay-export 250\n"))]).json()
        self.assertTrue(wait_until(lambda: self.server.get(job["location"]).json()["state"] == "running"))
        started = time.monotonic()
        self.assertEqual(self.server.request("DELETE", job["location"]).status, 202)
        record = wait_for_job(self.server, job["id"], 10)
        self.assertEqual((record["state"], record["error"]["code"]), ("cancelled", "cancelled"))
        self.assertLess(time.monotonic() - started, 5)
        self.assertEqual(self.server.get("/v1/jobs/" + "0" * 32).status, 404)
        self.assertEqual(self.server.get("/v1/jobs/../../etc").status, 404)


class Fleet(unittest.TestCase):
    """Two replicas on one results folder with one link secret: either answers for the
    other's links; a replica with another secret answers none of them."""

    def setUp(self):
        self.shared = tempfile.mkdtemp(prefix="dw-fleet-")
        self.addCleanup(shutil.rmtree, self.shared, True)
        self.results = os.path.join(self.shared, "results")
        secret = os.path.join(self.shared, "secret")
        with open(secret, "w") as out:
            out.write("a shared secret of the fleet, long enough\n")
        other = os.path.join(self.shared, "other")
        with open(other, "w") as out:
            out.write("another fleet's secret entirely\n")
        self.replicas = []
        for secret_file in (secret, secret, other):
            server = Server("--helpers", "1", "--results-dir", self.results,
                            "--link-secret-file", secret_file, env=SYNTHETIC)
            self.addCleanup(server.close)
            server.wait_ready()
            self.replicas.append(server)

    def test_links_made_by_one_replica_are_served_by_the_other(self):
        a, b, stranger = self.replicas
        answer = a.convert([("talk.pptx", synthetic_deck(2))], accept="application/json")
        self.assertEqual(answer.status, 200, answer.body[:300])
        pictures = answer.json()["files"][0]["pictures"]
        for picture in pictures:
            fetched = b.get(picture["url"])
            self.assertEqual((fetched.status, len(fetched.body)), (200, picture["bytes"]))
            self.assertEqual(stranger.get(picture["url"]).status, 404)
        self.assertEqual(len(a.kept_results(self.results)), 1)
        for server in self.replicas:
            self.assertEqual(server.stop(), 0)
        # The results folder is the fleet's: a replica that stops leaves it to the others.
        self.assertEqual(len(a.kept_results(self.results)), 1)

    def test_a_job_started_on_one_replica_is_answered_and_cancelled_by_the_other(self):
        a, b, _ = self.replicas
        started = a.post_job([("talk.pptx", synthetic_deck(3))])
        self.assertEqual(started.status, 202, started.body[:300])
        job = started.json()
        record = wait_for_job(b, job["id"])
        self.assertEqual(record["state"], "done")
        self.assertEqual(b.get(record["pictures"]).zip_names(),
                         ["talk_Slide1.jpg", "talk_Slide2.jpg", "talk_Slide3.jpg"])
        slow = a.post_job([("slow.pptx", synthetic_deck(40, extra="delay-export 250\n"))]).json()
        self.assertTrue(wait_until(lambda: b.get(slow["location"]).json()["state"] == "running"))
        self.assertEqual(b.request("DELETE", slow["location"]).status, 202)
        self.assertEqual(wait_for_job(a, slow["id"], 10)["state"], "cancelled")
        self.assertEqual(b.request("DELETE", slow["location"]).status, 204)
        self.assertEqual(a.get(slow["location"]).status, 404)


class Unavailable(unittest.TestCase):
    def test_without_a_helper_it_is_live_but_not_ready(self):
        server = Server("--helpers", "1", env={**SYNTHETIC, "DW_OFFICE_HELPER": "/nonexistent"})
        try:
            # What /ready says while it starts is its state, not a request's error.
            self.assertTrue(wait_until(lambda: server.get("/ready").status == 503 and
                                       server.get("/ready").json()["error"]["code"] ==
                                       "unavailable"))
            self.assertEqual(server.get("/health").status, 200)
            answer = server.convert([("t.pptx", synthetic_deck())])
            self.assertEqual((answer.status, answer.error_code()), (503, "unavailable"))
            self.assertGreaterEqual(int(answer.header("Retry-After")), 1)
            self.assertEqual(server.stop(), 0)
            self.assertEqual(server.all_leftovers(), [])
        finally:
            server.close()


class SlowStart(unittest.TestCase):
    def test_ready_says_starting_while_the_helpers_start(self):
        folder = tempfile.mkdtemp(prefix="dw-slow-helper-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        helper = os.path.join(folder, "slow-helper")
        synthetic = os.path.join(os.path.dirname(os.path.abspath(SERVER)),
                                 "dapplewick-office-synthetic")
        with open(helper, "w") as script:
            script.write(f"#!/bin/sh\nsleep 3\nexec '{synthetic}' \"$@\"\n")
        os.chmod(helper, 0o755)
        server = Server("--helpers", "1", env={**SYNTHETIC, "DW_OFFICE_HELPER": helper})
        self.addCleanup(server.close)
        ready = server.get("/ready")
        self.assertEqual((ready.status, ready.error_code()), (503, "starting"))
        server.wait_ready()
        self.assertEqual(server.stop(), 0)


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
