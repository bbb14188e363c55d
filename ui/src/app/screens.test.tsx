import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { DrillIntro, loadScreens } from "./screens";

describe("deferred screens", () => {
  it("shows the fallback until the code arrives, then the screen; once loaded, a new mount renders at once", async () => {
    const first = render(<DrillIntro fallback={<p>waiting</p>} onStart={() => {}} />);
    expect(screen.getByText("waiting")).toBeInTheDocument();
    expect(await screen.findByRole("button", { name: "Start drilling →" })).toBeInTheDocument();
    first.unmount();

    await loadScreens();
    render(<DrillIntro fallback={<p>waiting</p>} onStart={() => {}} />);
    expect(screen.queryByText("waiting")).toBeNull();
    expect(screen.getByRole("button", { name: "Start drilling →" })).toBeInTheDocument();
  });
});
