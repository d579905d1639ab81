// Checks a Kubernetes manifest offline, as the API server would take it: every document
// against the Kubernetes schema of the kubernetes-models package, every field name one that
// the schema knows (the schema alone lets unknown ones through, which the server drops), and
// the rules of the fields the recipes use that no schema states. For the batch recipe (a Job):
// each container runs as many helpers (--jobs) as the CPUs it requests, and its exit status 1
// (some presentation failed, as its report says) ends its index for good, neither run again
// nor failing the Job's other shares. For the service (a Deployment, its Service and
// HorizontalPodAutoscaler, PodDisruptionBudget): the server listens where its port and probes
// point, the probes ask /health and /ready, a preStop pause comes before SIGTERM and the pod's
// grace outlasts it and the server's drain, the Service, the autoscaler and the disruption
// budget reach the Deployment's pods.
//   node validate-manifest.mjs MANIFEST NODE-MODULES
import { readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [manifest, modules] = process.argv.slice(2);
const require = createRequire(join(modules, "/"));
const { parseAllDocuments } = require("yaml");
const models = join(modules, "kubernetes-models");
const modelOf = async (path, name) =>
  (await import(pathToFileURL(join(models, path)).href))[name];
const kinds = {
  "batch/v1/Job": await modelOf("batch/v1/Job.js", "Job"),
  "apps/v1/Deployment": await modelOf("apps/v1/Deployment.js", "Deployment"),
  "v1/Service": await modelOf("v1/Service.js", "Service"),
  "autoscaling/v2/HorizontalPodAutoscaler":
    await modelOf("autoscaling/v2/HorizontalPodAutoscaler.js", "HorizontalPodAutoscaler"),
  "v1/PersistentVolumeClaim": await modelOf("v1/PersistentVolumeClaim.js", "PersistentVolumeClaim"),
  "policy/v1/PodDisruptionBudget":
    await modelOf("policy/v1/PodDisruptionBudget.js", "PodDisruptionBudget"),
};

const problems = [];

// Every property name some schema of the package knows.
const known = new Set();
// (Object metadata and label selectors are the API machinery's.)
const machinery = join(modules, "@kubernetes-models", "apimachinery", "_schemas");
for (const folder of [join(models, "_schemas"), machinery]) {
  for (const file of readdirSync(folder)) {
    const text = readFileSync(join(folder, file), "utf8");
    for (const match of text.matchAll(/parentDataProperty:"([^"]+)"/g)) known.add(match[1]);
  }
}
// Fields whose keys are the user's own: labels, resource names and the like.
const freeMaps = new Set(["labels", "annotations", "nodeSelector", "requests", "limits",
  "data", "stringData", "matchLabels", "selector"]);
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

// The value of a --name=VALUE or --name VALUE argument.
function flag(args, name) {
  for (let i = 0; i < args.length; i++) {
    if (args[i] === `--${name}`) return args[i + 1];
    if (args[i].startsWith(`--${name}=`)) return args[i].slice(name.length + 3);
  }
  return undefined;
}

function serviceRules(deployment, services, autoscalers) {
  const pod = deployment.spec?.template?.spec ?? {};
  const labels = deployment.spec?.template?.metadata?.labels ?? {};
  const server = (pod.containers ?? []).find((c) =>
    [...(c.command ?? []), ...(c.args ?? [])].join(" ").includes("--listen") ||
    (c.image ?? "").includes("dapplewick-server"));
  if (!server) {
    problems.push("the Deployment runs no dapplewick-server");
    return;
  }
  const args = [...(server.command ?? []), ...(server.args ?? [])];
  const listen = flag(args, "listen") ?? "127.0.0.1:8080";
  const [address, port] = [listen.slice(0, listen.lastIndexOf(":")), Number(listen.split(":").pop())];
  if (address.startsWith("127.") || address === "[::1]")
    problems.push(`the server listens on ${listen}, which nothing outside its pod reaches`);
  const ports = Object.fromEntries((server.ports ?? []).map((p) => [p.name, p.containerPort]));
  if (!Object.values(ports).includes(port))
    problems.push(`no container port is the port the server listens on (${port})`);
  const portOf = (p) => (typeof p === "string" ? ports[p] : p);
  for (const [probe, path] of [["livenessProbe", "/health"], ["readinessProbe", "/ready"]]) {
    const get = server[probe]?.httpGet;
    if (get?.path !== path) problems.push(`the ${probe} does not ask ${path}`);
    if (get && portOf(get.port) !== port) problems.push(`the ${probe} asks another port`);
  }
  const drain = Number(flag(args, "drain-timeout") ?? 30);
  const preStop = server.lifecycle?.preStop?.exec?.command ?? [];
  const pause = preStop[0]?.endsWith("sleep") ? Number(preStop[1] ?? 0) : 0;
  if (!pause) problems.push("no preStop pause lets the Service stop sending before SIGTERM");
  if ((pod.terminationGracePeriodSeconds ?? 30) <= drain + pause)
    problems.push("the pod's grace period does not outlast the preStop pause and the drain");
  if (!server.resources?.requests?.cpu) problems.push("the server requests no CPUs");
  for (const service of services) {
    const selector = service.spec?.selector ?? {};
    if (!Object.keys(selector).length ||
        Object.entries(selector).some(([k, v]) => labels[k] !== v))
      problems.push(`the Service ${service.metadata?.name} selects no pod of the Deployment`);
    for (const p of service.spec?.ports ?? []) {
      if (portOf(p.targetPort ?? p.port) !== port)
        problems.push(`the Service ${service.metadata?.name} sends to another port`);
    }
  }
  if (!services.length) problems.push("no Service reaches the server");
  for (const hpa of autoscalers) {
    const target = hpa.spec?.scaleTargetRef ?? {};
    if (target.kind !== "Deployment" || target.name !== deployment.metadata?.name)
      problems.push(`the autoscaler ${hpa.metadata?.name} scales something else`);
    if (!server.resources?.requests?.cpu &&
        (hpa.spec?.metrics ?? []).some((m) => m.resource?.name === "cpu"))
      problems.push("CPU utilisation needs the server's CPU request");
  }
}

const documents = parseAllDocuments(readFileSync(manifest, "utf8"));
const byKind = {};
for (const document of documents) {
  if (document.errors.length) {
    problems.push(...document.errors.map((e) => e.message));
    continue;
  }
  const object = document.toJS();
  const key = `${object?.apiVersion}/${object?.kind}`;
  if (!kinds[key]) {
    problems.push(`a ${key}, which this check does not know`);
    continue;
  }
  try {
    new kinds[key](object).validate();
  } catch (error) {
    problems.push(error.message);
  }
  unknownFields(object, "");
  (byKind[object.kind] ??= []).push(object);
}
for (const job of byKind.Job ?? []) jobRules(job);
for (const deployment of byKind.Deployment ?? []) {
  serviceRules(deployment, byKind.Service ?? [], byKind.HorizontalPodAutoscaler ?? []);
  const labels = deployment.spec?.template?.metadata?.labels ?? {};
  const budgets = (byKind.PodDisruptionBudget ?? []).filter((pdb) =>
    Object.entries(pdb.spec?.selector?.matchLabels ?? {}).every(([k, v]) => labels[k] === v));
  if (!budgets.length) problems.push("no PodDisruptionBudget keeps the service up while nodes drain");
  // A results folder the replicas share: a claim every node may mount at once.
  const pod = deployment.spec?.template?.spec ?? {};
  const args = (pod.containers ?? []).flatMap((c) => [...(c.command ?? []), ...(c.args ?? [])]);
  const resultsDir = flag(args, "results-dir");
  if (resultsDir && (deployment.spec?.replicas ?? 1) > 1) {
    const mount = (pod.containers ?? []).flatMap((c) => c.volumeMounts ?? [])
      .find((m) => m.mountPath === resultsDir);
    const claimName = (pod.volumes ?? []).find((v) => v.name === mount?.name)
      ?.persistentVolumeClaim?.claimName;
    const claim = (byKind.PersistentVolumeClaim ?? []).find((c) => c.metadata?.name === claimName);
    if (!claim?.spec?.accessModes?.includes("ReadWriteMany"))
      problems.push(`--results-dir ${resultsDir} is no ReadWriteMany claim every replica mounts`);
    if (!flag(args, "link-secret-file"))
      problems.push("replicas sharing a results folder need one --link-secret-file");
  }
}
if (problems.length) {
  for (const problem of problems) console.log(`FAIL: ${problem}`);
  process.exit(1);
}
const shown = Object.entries(byKind).map(([kind, list]) => `${list.length} ${kind}`).join(", ");
console.log(`ok: ${manifest} is valid for Kubernetes (${shown})`);
