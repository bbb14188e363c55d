// Texts of the render-failure screen.

export const kCrashTitle = "Something broke on this screen";
export const kCrashLine =
  "The table state is safe — the engine keeps running underneath. Reload the interface to continue where you left off.";
export const kReload = "Reload";

/** What the scrolling box shows: the failure's stack trace, or the failure as text. */
export function crash_detail(failure: unknown): string {
  if (failure instanceof Error && failure.stack) return failure.stack;
  if (failure instanceof Error) return String(failure);
  try {
    return typeof failure === "string" ? failure : (JSON.stringify(failure) ?? String(failure));
  } catch {
    return String(failure);
  }
}
