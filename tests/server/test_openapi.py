"""The OpenAPI description the service sends is true: every documented operation is sent as a
client would send it, and each answer's status is one documented for it and its JSON body
matches the documented schema. An operation added to the description without a case here, or
a case for an operation it lacks, fails the test, so neither can drift from the other."""

import json
import time
import unittest

from serverkit import Server, synthetic_deck

try:
    import jsonschema
except ImportError:  # python3-jsonschema, which ./dev test installs
    jsonschema = None

SYNTHETIC = {"DW_OFFICE_BACKEND": "synthetic"}
TOKEN = "openapi-test-token"


def pointer(*parts):
    return "#/" + "/".join(str(p).replace("~", "~0").replace("/", "~1") for p in parts)


class Contract(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if jsonschema is None:
            raise unittest.SkipTest("python3-jsonschema is not installed")
        cls.server = Server("--helpers", "1", "--link-lifetime", "30", env=SYNTHETIC,
                            token=TOKEN)
        cls.addClassCleanup(cls.server.close)
        cls.server.wait_ready()
        cls.document = cls.server.get("/openapi.json").json()
        cls.checked = set()

    def response_of(self, path, method, status):
        responses = self.document["paths"][path][method]["responses"]
        self.assertIn(str(status), responses, f"{method.upper()} {path} answered {status}")
        response = responses[str(status)]
        where = ["paths", path, method, "responses", str(status)]
        if "$ref" in response:
            name = response["$ref"].rsplit("/", 1)[1]
            response = self.document["components"]["responses"][name]
            where = ["components", "responses", name]
        return response, where

    def check(self, operation, path, method, answer):
        """The answer is one the description gives for the operation."""
        found = self.document["paths"][path][method]
        self.assertEqual(found["operationId"], operation)
        response, where = self.response_of(path, method, answer.status)
        kind = (answer.header("Content-Type") or "").split(";")[0]
        content = response.get("content", {})
        if not content:
            self.assertEqual(answer.body, b"", f"{operation} {answer.status}")
        else:
            self.assertIn(kind, content, f"{operation} {answer.status} sent {kind}")
        if kind == "application/json":
            schema = dict(self.document)
            schema["$ref"] = pointer(*where, "content", "application/json", "schema")
            jsonschema.Draft202012Validator(schema).validate(answer.json())
        for header, told in response.get("headers", {}).items():
            if told.get("required"):
                self.assertIsNotNone(answer.header(header), f"{operation} lacks {header}")
        self.assertIsNotNone(answer.header("X-Request-Id"))
        self.checked.add(operation)

    def post_form(self, path, files, fields=(), accept=None):
        from serverkit import multipart
        content_type, body = multipart([("file", n, d) for n, d in files], fields)
        headers = {"Content-Type": content_type}
        if accept:
            headers["Accept"] = accept
        return self.server.request("POST", path, body=body, headers=headers)

    def test_every_documented_request_gets_a_documented_answer(self):
        deck = [("talk.pptx", synthetic_deck(2))]
        convert = lambda *args, **kw: self.check("convert", "/v1/convert", "post",
                                                 self.post_form("/v1/convert", *args, **kw))
        convert(deck)                                                   # a ZIP
        convert(deck, [("mode", "first")])                              # the picture
        convert(deck, [("format", "png"), ("mode", "first")])
        convert(deck, accept="application/json")                        # results with links
        convert(deck, [("mode", "every")])                              # 400
        convert([("a.pptx", synthetic_deck(extra="fail-open The presentation \"x\" is "
                                                    "protected by a password.\n"))])  # 422
        convert([("a.txt", b"words")])                                  # 415
        self.check("convert", "/v1/convert", "post", self.server.get("/v1/convert"))  # 405
        self.check("convert", "/v1/convert", "post",
                   self.server.request("POST", "/v1/convert", headers={"Authorization": "x"}))

        started = self.post_form("/v1/jobs", deck)
        self.check("startJob", "/v1/jobs", "post", started)
        job = started.json()
        self.check("startJob", "/v1/jobs", "post", self.post_form("/v1/jobs", deck, [("dpi", "0")]))
        deadline = time.monotonic() + 20
        while self.server.get(job["location"]).json()["state"] not in ("done", "failed"):
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.1)
        record = self.server.get(job["location"])
        self.check("getJob", "/v1/jobs/{id}", "get", record)
        self.check("getJob", "/v1/jobs/{id}", "get", self.server.get("/v1/jobs/" + "0" * 32))
        self.check("getJobPictures", "/v1/jobs/{id}/pictures.zip", "get",
                   self.server.get(record.json()["pictures"]))
        self.check("getJobPictures", "/v1/jobs/{id}/pictures.zip", "get",
                   self.server.get("/v1/jobs/" + "0" * 32 + "/pictures.zip"))
        url = record.json()["files"][0]["pictures"][0]["url"]
        self.check("getPicture", "/v1/results/{id}/{name}", "get", self.server.get(url))
        self.check("getPicture", "/v1/results/{id}/{name}", "get", self.server.get(url + "0"))
        slow = self.post_form("/v1/jobs", [("s.pptx", synthetic_deck(30, extra="delay-export 200\n"))])
        self.check("deleteJob", "/v1/jobs/{id}", "delete",
                   self.server.request("DELETE", slow.json()["location"]))
        self.check("deleteJob", "/v1/jobs/{id}", "delete",
                   self.server.request("DELETE", job["location"]))
        self.check("deleteJob", "/v1/jobs/{id}", "delete",
                   self.server.request("DELETE", job["location"]))

        for operation, path in (("health", "/health"), ("ready", "/ready"),
                                ("metrics", "/metrics"), ("version", "/version"),
                                ("openapi", "/openapi.json"), ("page", "/")):
            self.check(operation, path, "get", self.server.get(path))
        self.check("metrics", "/metrics", "get",
                   self.server.get("/metrics", headers={"Authorization": "Bearer wrong"}))

        documented = {operation["operationId"] for methods in self.document["paths"].values()
                      for operation in methods.values() if isinstance(operation, dict)
                      and "operationId" in operation}
        self.assertEqual(self.checked, documented)


if __name__ == "__main__":
    unittest.main()
