// Case tables the backend's tests read too (tab-separated, "#" comments), so a text both sides
// write is checked against one list of cases.
import { readFileSync } from "node:fs";
import { join } from "node:path";

/** The rows of a table under the repository root, each split into its fields. */
export function backendTable(path: string): string[][] {
  return readFileSync(join(import.meta.dirname, "../../..", path), "utf8")
    .split("\n")
    .filter((line) => line !== "" && !line.startsWith("#"))
    .map((line) => line.split("\t"));
}
