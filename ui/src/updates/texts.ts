// Every text the two update notices show.
import type { UpdateInfo } from "../shell/services";

export const kUpdateButton = "Update & restart";
export const kUpdating = "Updating…";

/** The banner's card: "Veldrin ", the version (semibold), " is ready". */
export function banner_parts(version: string): { before: string; version: string; after: string } {
  return { before: "Veldrin ", version: `v${version}`, after: " is ready" };
}

export function update_failed_text(domain: string): string {
  return `Update failed — download the latest from ${domain}`;
}

/** The shell's reason for a failed install, shown under the failure text: one line, trimmed. */
export function update_failure_reason(failure: unknown): string {
  const text = typeof failure === "string" ? failure : failure instanceof Error ? failure.message : "";
  return text.replace(/\s+/g, " ").trim();
}

/** The grey badge: "v{version}", with "· latest" after a check that succeeded. */
export function badge_text(version: string): string {
  return `v${version}`;
}
export const kLatest = "· latest";

export function badge_tooltip(version: string, checked: boolean): string {
  return checked ? "You're running the newest version" : `Veldrin v${version}`;
}

export function update_pill_text(current: string, next: string, installing: boolean): string {
  return installing ? kUpdating : `v${current} → v${next} available`;
}

export function update_pill_title(current: string, next: string): string {
  return `You're on v${current} — click to update to v${next} and restart`;
}

/** The banner's card for a copy the system's package manager owns: no install button. */
export function banner_package_manager_parts(version: string): { before: string; version: string; after: string } {
  return {
    before: "Veldrin ",
    version: `v${version}`,
    after: " is out — update it with your system's package manager",
  };
}

export function package_manager_pill_title(current: string, next: string): string {
  return `You're on v${current} — update to v${next} with your system's package manager`;
}

/** The banner's card for a copy whose folder it cannot write (installed where its user cannot write). */
export function banner_read_only_parts(version: string): { before: string; version: string; after: string } {
  return {
    before: "Veldrin ",
    version: `v${version}`,
    after: " is out — this copy's folder is read-only: install the new version the way you installed this one",
  };
}

export function read_only_pill_title(current: string, next: string, folder: string): string {
  return `You're on v${current} — v${next} is out, but ${folder} is read-only: install it the way you installed this copy`;
}

/** Whether this copy can replace itself: not when the package manager owns it, nor when its folder is read-only. */
function can_replace_itself(update: UpdateInfo): boolean {
  return update.package_manager !== true && typeof update.read_only_folder !== "string";
}

/** The banner's words for an update, and whether it offers to install it (not when this copy cannot replace itself). */
export function banner_card(update: UpdateInfo): {
  parts: { before: string; version: string; after: string };
  offer: boolean;
} {
  if (can_replace_itself(update)) return { parts: banner_parts(update.version), offer: true };
  if (update.package_manager === true) return { parts: banner_package_manager_parts(update.version), offer: false };
  return { parts: banner_read_only_parts(update.version), offer: false };
}

/** The tooltip of a pill that only tells of an update this copy cannot install; null when it can. */
export function told_pill_title(current: string, update: UpdateInfo): string | null {
  if (can_replace_itself(update)) return null;
  if (typeof update.read_only_folder === "string")
    return read_only_pill_title(current, update.version, update.read_only_folder);
  return package_manager_pill_title(current, update.version);
}
