"""dapplewick-server with LibreOffice: its pictures are the command line's, byte for byte, and
real decks that cannot be converted get the answer their cause earns. Needs LibreOffice Impress
and the shared corpus (skipped where it is missing)."""

import io
import os
import subprocess
import tempfile
import time
import unittest
import zipfile

from serverkit import Server

CLI = os.environ.get("DW_CLI", "dapplewick-cli")
FIXTURES = os.environ["DW_FIXTURES"]
CORPUS = os.environ.get("DW_CORPUS", "/work/shared/corpus")


def corpus(path):
    full = os.path.join(CORPUS, path)
    if not os.path.exists(full):
        raise unittest.SkipTest(f"{full} is not there")
    with open(full, "rb") as deck:
        return deck.read()


def zip_bomb():
    """A .pptx whose one slide unpacks to 256 MB of markup (a few hundred KB packed)."""
    with open(os.path.join(FIXTURES, "deck-4x3.pptx"), "rb") as deck:
        original = zipfile.ZipFile(io.BytesIO(deck.read()))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as bomb:
        for item in original.infolist():
            data = original.read(item.filename)
            if item.filename == "ppt/slides/slide1.xml":
                with bomb.open(item.filename, "w", force_zip64=True) as slide:
                    cut = data.index(b"<p:cSld")
                    slide.write(data[:cut])
                    chunk = b"<!--" + b" " * (1 << 20) + b"-->"
                    for _ in range(256):
                        slide.write(chunk)
                    slide.write(data[cut:])
            else:
                bomb.writestr(item, data)
    return out.getvalue()


class LibreOfficeService(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server("--helpers", "2", "--timeout", "60", "--max-slides", "500")
        cls.addClassCleanup(cls.server.close)  # also when what follows fails
        cls.server.wait_ready(120)

    @classmethod
    def tearDownClass(cls):
        server = cls.server
        try:
            assert server.stop() == 0, server.read_log()
            assert server.all_leftovers() == [], server.all_leftovers()
        finally:
            server.close()

    def cli_pictures(self, deck_name, args):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([CLI, "--quiet", "-o", out, *args, "--",
                            os.path.join(FIXTURES, deck_name)], check=True)
            pictures = {}
            for name in sorted(os.listdir(out)):
                with open(os.path.join(out, name), "rb") as picture:
                    pictures[name] = picture.read()
            return pictures

    def test_pictures_are_the_command_lines_byte_for_byte(self):
        cases = [
            ("deck-16x9.pptx", []),
            ("deck-4x3.odp", ["--mode", "all", "--direction", "right", "--quality", "60"]),
            ("deck-16x9.ppt", ["--mode", "x", "--slide", "3", "--format", "png"]),
            ("deck-16x9.odp", ["--slides", "1-2", "--skip-hidden", "--width", "400"]),
            ("deck-4x3.pptx", ["--mode", "first", "--dpi", "48"]),
        ]
        for deck_name, args in cases:
            with self.subTest(deck=deck_name, args=args):
                expected = self.cli_pictures(deck_name, args)
                fields = []
                it = iter(args)
                for flag in it:
                    name = flag[2:]
                    fields.append((name, "true" if name == "skip-hidden" else next(it)))
                with open(os.path.join(FIXTURES, deck_name), "rb") as deck:
                    answer = self.server.convert([(deck_name, deck.read())], fields)
                self.assertEqual(answer.status, 200, answer.body[:300])
                if len(expected) == 1:
                    (name, data), = expected.items()
                    self.assertIn(f'filename="{name}"', answer.header("Content-Disposition"))
                    self.assertEqual(answer.body, data)
                else:
                    self.assertEqual(sorted(answer.zip_names()), sorted(expected))
                    for name, data in expected.items():
                        self.assertEqual(answer.zip_entry(name), data, name)

    def test_decks_that_cannot_be_converted(self):
        cases = [
            ("password", "pptx/enc-tika-passtika.pptx", 422, "password_protected"),
            ("truncated", "pptx/broken-poi-divino-truncated.pptx", 422, "unreadable"),
            ("no slides", "pptx/emptyfiles-minimal.pptx", 422, "no_such_slide"),
        ]
        for name, path, status, code in cases:
            with self.subTest(name):
                answer = self.server.convert([(os.path.basename(path), corpus(path))])
                self.assertEqual((answer.status, answer.error_code()), (status, code),
                                 answer.body[:400])
        text = self.server.convert([("notes.txt", b"Just some words.\n" * 20)])
        self.assertEqual((text.status, text.error_code()), (415, "not_a_presentation"),
                         text.body[:400])

    def test_a_zip_bomb_and_a_deck_of_thousands_of_slides_stay_within_the_limits(self):
        started = time.monotonic()
        answer = self.server.convert([("bomb.pptx", zip_bomb())])
        self.assertLess(time.monotonic() - started, 75)
        self.assertIn(answer.status, (200, 422, 504), answer.body[:300])
        started = time.monotonic()
        many = self.server.convert([("many.odp", corpus("odp/odftk-perf-2000slides.odp"))])
        self.assertEqual((many.status, many.error_code()), (413, "too_many_slides"))
        self.assertLess(time.monotonic() - started, 75)


if __name__ == "__main__":
    unittest.main()
