// The one module that touches the desktop shell's bridge. The shell's document-start script
// puts `window.__VELDRIN_INTERNALS__` (with `invoke`) and `window.__VELDRIN_SHELL__` on our
// top-level page only; everything else in the page goes through this adapter, so tests stub it here.

/** What the shell's script message handler replies: the result as JSON text, or an error text. */
export type BridgeReply = { ok: string } | { err: string };

interface ShellInternals {
  invoke(name: string, args: Record<string, unknown>): Promise<BridgeReply>;
}

declare global {
  interface Window {
    __VELDRIN_INTERNALS__?: ShellInternals;
    __VELDRIN_SHELL__?: boolean;
  }
}

/** True when the page runs inside the desktop shell (the bridge marker is present). */
export function hasBridge(): boolean {
  return typeof window !== "undefined" && window.__VELDRIN_INTERNALS__ !== undefined;
}

/** The shell's own in-shell flag, read by the update notices. */
export function inShell(): boolean {
  return typeof window !== "undefined" && window.__VELDRIN_SHELL__ === true;
}

/**
 * Calls a backend command or shell service. Resolves with the decoded JSON result; rejects with
 * the plain error text, never wrapped, so callers can show or compare it as it is.
 */
export async function invokeBridge(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const internals = typeof window !== "undefined" ? window.__VELDRIN_INTERNALS__ : undefined;
  if (internals === undefined) throw `Command ${name} not found`;
  let reply: BridgeReply;
  try {
    reply = await internals.invoke(name, args);
  } catch (failure) {
    throw error_text(failure);
  }
  if (reply !== null && typeof reply === "object") {
    if ("ok" in reply && typeof reply.ok === "string") return JSON.parse(reply.ok) as unknown;
    if ("err" in reply) throw error_text(reply.err);
  }
  throw `Command ${name} answered an unreadable reply`;
}

function error_text(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}
