// Checks a Kubernetes manifest offline, as the API server would take it: every document
// against the Kubernetes schema of the kubernetes-models package, every field name one that
// the schema knows (the schema alone lets unknown ones through, which the server drops), and
// the rules of the Job fields the recipe uses that no schema states. For the recipe: each
// container runs as many helpers (--jobs) as the CPUs it requests, and its exit status 1 (some
// presentation failed, as its report says) ends its index for good, neither run again nor
// failing the Job's other shares.
//   node validate-manifest.mjs MANIFEST NODE-MODULES
import { readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [manifest, modules] = process.argv.slice(2);
const require = createRequire(join(modules, "/"));
const { parseAllDocuments } = require("yaml");
const models = join(modules, "kubernetes-models");
const { Job } = await import(pathToFileURL(join(models, "batch/v1/Job.js")).href);

const problems = [];

// Every property name some schema of the package knows.
const known = new Set();
for (const file of readdirSync(join(models, "_schemas"))) {
  const text = readFileSync(join(models, "_schemas", file), "utf8");
  for (const match of text.matchAll(/parentDataProperty:"([^"]+)"/g)) known.add(match[1]);
}
// Fields whose keys are the user's own: labels, resource names and the like.
const freeMaps = new Set(["labels", "annotations", "nodeSelector", "requests", "limits",
  "data", "stringData", "matchLabels"]);
function unknownFields(value, path) {
  if (Array.isArray(value)) {
    value.forEach((item, i) => unknownFields(item, `${path}[${i}]`));
  } else if (value !== null && typeof value === "object") {
    for (const [key, item] of Object.entries(value)) {
      if (!known.has(key)) problems.push(`${path}.${key}: no such field`);
      if (!freeMaps.has(key)) unknownFields(item, `${path}.${key}`);
    }
  }
}

function jobRules(job) {
  const spec = job.spec ?? {};
  const pod = spec.template?.spec ?? {};
  const containers = (pod.containers ?? []).map((c) => c.name);
  if (spec.podFailurePolicy && pod.restartPolicy !== "Never")
    problems.push("podFailurePolicy needs restartPolicy: Never");
  if (spec.backoffLimitPerIndex !== undefined && spec.completionMode !== "Indexed")
    problems.push("backoffLimitPerIndex needs completionMode: Indexed");
  for (const rule of spec.podFailurePolicy?.rules ?? []) {
    if (rule.action === "FailIndex" && spec.backoffLimitPerIndex === undefined)
      problems.push("the FailIndex action needs backoffLimitPerIndex");
    const name = rule.onExitCodes?.containerName;
    if (name !== undefined && !containers.includes(name))
      problems.push(`podFailurePolicy names the container ${name}, which the pod has not`);
    if (rule.onExitCodes?.values?.includes(0)) problems.push("exit code 0 is success, never a failure");
  }
  const failedDecks = (spec.podFailurePolicy?.rules ?? []).find(
    (rule) => rule.onExitCodes?.operator === "In" && rule.onExitCodes.values?.includes(1));
  if (failedDecks?.action !== "FailIndex")
    problems.push("exit status 1 (failed presentations) is not ended with the FailIndex action");
  for (const container of pod.containers ?? []) {
    const command = [...(container.command ?? []), ...(container.args ?? [])].join(" ");
    if (!command.includes("dapplewick-cli")) continue;
    const cpus = (container.env ?? []).find(
      (e) => e.valueFrom?.resourceFieldRef?.resource === "requests.cpu" &&
             (e.valueFrom.resourceFieldRef.containerName ?? container.name) === container.name);
    if (!container.resources?.requests?.cpu) problems.push(`${container.name} requests no CPUs`);
    if (!cpus || !command.includes(`--jobs "$${cpus.name}"`))
      problems.push(`${container.name} does not run one helper for each CPU it requests`);
  }
}

const documents = parseAllDocuments(readFileSync(manifest, "utf8"));
for (const document of documents) {
  if (document.errors.length) {
    problems.push(...document.errors.map((e) => e.message));
    continue;
  }
  const object = document.toJS();
  if (object?.kind !== "Job" || object.apiVersion !== "batch/v1") {
    problems.push(`a ${object?.apiVersion}/${object?.kind}, not a batch/v1 Job`);
    continue;
  }
  try {
    new Job(object).validate();
  } catch (error) {
    problems.push(error.message);
  }
  unknownFields(object, "");
  jobRules(object);
}
if (problems.length) {
  for (const problem of problems) console.log(`FAIL: ${problem}`);
  process.exit(1);
}
console.log(`ok: ${manifest} is a valid Kubernetes Job (${documents.length} document)`);
