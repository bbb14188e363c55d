// A modal dialog holds the focus: while it is open everything outside it is inert (no focus, no
// clicks, no keys), the focus moves into it, and it returns to the opener when it closes.
import { useLayoutEffect, type RefObject } from "react";

/** Makes every element outside `dialog` inert, skipping those already inert (an outer dialog
 *  keeps its own); returns the undo. */
export function inert_outside(dialog: Element): () => void {
  const made: Element[] = [];
  for (let node: Element | null = dialog; node && node !== document.body; node = node.parentElement) {
    for (const sibling of node.parentElement?.children ?? []) {
      if (sibling !== node && !sibling.hasAttribute("inert") && sibling.tagName !== "SCRIPT") {
        sibling.setAttribute("inert", "");
        made.push(sibling);
      }
    }
  }
  return () => made.forEach((e) => e.removeAttribute("inert"));
}

export function useModal(dialog: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const el = dialog.current;
    if (!el) return;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const undo = inert_outside(el);
    if (!el.contains(document.activeElement)) el.focus({ preventScroll: true });
    return () => {
      undo();
      if (opener?.isConnected) opener.focus({ preventScroll: true });
    };
  }, [dialog]);
}
