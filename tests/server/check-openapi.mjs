// The service's OpenAPI description (src/server/web/openapi.json, as the server sends it)
// against the OpenAPI 3.1 schema, offline, with @seriousme/openapi-schema-validator from npm
// (./dev test installs it into the build folder).
//   node check-openapi.mjs OPENAPI-JSON NODE-MODULES
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [document, modules] = process.argv.slice(2);
const { Validator } = await import(
  pathToFileURL(join(modules, "@seriousme/openapi-schema-validator/index.js")).href);
const text = readFileSync(document, "utf8").replaceAll("@DW_VERSION@", "0.0.0");
const validator = new Validator();
const result = await validator.validate(JSON.parse(text));
if (!result.valid || validator.version !== "3.1") {
  console.log(`FAIL: ${document} is no valid OpenAPI 3.1 description (version ${validator.version})`);
  console.log(JSON.stringify(result.errors, null, 2));
  process.exit(1);
}
// Every reference resolves.
const resolved = validator.resolveRefs();
if (!resolved?.paths) {
  console.log("FAIL: its references do not resolve");
  process.exit(1);
}
console.log(`ok: ${document} is a valid OpenAPI ${validator.version} description`);
