// Every text the two update notices show.

export const kUpdateButton = "Update & restart";
export const kUpdating = "Updating…";

/** The banner's card: "Veldrin ", the version (semibold), " is ready". */
export function banner_parts(version: string): { before: string; version: string; after: string } {
  return { before: "Veldrin ", version: `v${version}`, after: " is ready" };
}

export function update_failed_text(domain: string): string {
  return `Update failed — download the latest from ${domain}`;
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
