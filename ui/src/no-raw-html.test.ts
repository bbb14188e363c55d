// Every backend and user text is drawn as text: no module may inject raw markup.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";

const kForbidden = [
  /dangerouslySetInnerHTML/,
  /\.innerHTML\b/,
  /\.outerHTML\b/,
  /insertAdjacentHTML/,
  /document\.write/,
  /createContextualFragment/,
  /DOMParser/,
  /srcdoc/,
  /\beval\s*\(/,
  /new Function\s*\(/,
];

function sources(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sources(path);
    return /\.(ts|tsx)$/.test(name) && !name.endsWith(".test.ts") && !name.endsWith(".test.tsx") ? [path] : [];
  });
}

describe("no raw HTML injection", () => {
  const root = join(import.meta.dirname, ".");
  it("finds the page's modules to scan", () => {
    expect(sources(root).length).toBeGreaterThan(10);
  });
  it.each(kForbidden.map((re) => [re.source, re] as const))("no module uses %s", (_s, re) => {
    const hits = sources(root)
      .filter((f) => re.test(readFileSync(f, "utf8")))
      .map((f) => relative(root, f));
    expect(hits).toEqual([]);
  });
});
