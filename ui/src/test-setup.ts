import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { MotionGlobalConfig } from "motion/react";
import { afterEach } from "vitest";

// Presence and layout animations finish at once in tests: the screens' logic is what is tested.
MotionGlobalConfig.skipAnimations = true;

afterEach(() => cleanup());
