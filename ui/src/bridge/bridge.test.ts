import { afterEach, describe, expect, it } from "vitest";
import { hasBridge, inShell, invokeBridge, type BridgeReply } from "./bridge";

function install(reply: (name: string, args: Record<string, unknown>) => Promise<BridgeReply>) {
  window.__VELDRIN_INTERNALS__ = { invoke: reply };
  window.__VELDRIN_SHELL__ = true;
}

afterEach(() => {
  delete window.__VELDRIN_INTERNALS__;
  delete window.__VELDRIN_SHELL__;
});

describe("bridge adapter", () => {
  it("sees neither marker nor flag in a plain page", () => {
    expect(hasBridge()).toBe(false);
    expect(inShell()).toBe(false);
  });

  it.each([
    ['{"acted":false,"view":null}', { acted: false, view: null }],
    ["null", null],
    ["[]", []],
    ['"0.1.5"', "0.1.5"],
  ])("decodes the reply text %s", async (text, value) => {
    install(async () => ({ ok: text }));
    expect(hasBridge()).toBe(true);
    expect(inShell()).toBe(true);
    await expect(invokeBridge("get_view")).resolves.toEqual(value);
  });

  it("sends an empty object when no arguments are given", async () => {
    const seen: unknown[] = [];
    install(async (name, args) => {
      seen.push(name, args);
      return { ok: "null" };
    });
    await invokeBridge("end_lab");
    expect(seen).toEqual(["end_lab", {}]);
  });

  it.each([
    [{ err: "no active session" }, "no active session"],
    [{ err: "Command getView not found" }, "Command getView not found"],
  ])("rejects with the plain error text of %j", async (reply, text) => {
    install(async () => reply as BridgeReply);
    await expect(invokeBridge("getView")).rejects.toBe(text);
  });

  it("rejects with the text when the shell's promise itself fails", async () => {
    install(() =>
      Promise.reject(
        "invalid args `action` for command `hero_action`: command hero_action missing required key action",
      ),
    );
    await expect(invokeBridge("hero_action")).rejects.toBe(
      "invalid args `action` for command `hero_action`: command hero_action missing required key action",
    );
  });

  it("refuses a reply it cannot read instead of resolving with garbage", async () => {
    install(async () => ({}) as BridgeReply);
    await expect(invokeBridge("get_view")).rejects.toMatch(/unreadable/);
  });
});
