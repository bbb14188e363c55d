import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { MotionGlobalConfig } from "motion/react";
import { afterEach } from "vitest";

// Presence and layout animations finish at once in tests: the screens' logic is what is tested.
MotionGlobalConfig.skipAnimations = true;

// The finds wait on screens loaded as chunks of their own; beside the C++ suites a loaded machine
// takes longer than the library's one second to load one, which is slowness, not a fault.
configure({ asyncUtilTimeout: 10_000 });

afterEach(() => cleanup());
