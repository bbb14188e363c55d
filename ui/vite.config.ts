/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// The shell serves the built page from its own scheme, so every asset path stays absolute
// ("/assets/…") and the module script carries the cross-origin attribute Vite adds.
export default defineConfig({
  plugins: [react(), tailwindcss()],
  server: { port: 1420, strictPort: true, host: "127.0.0.1" },
  build: {
    outDir: process.env.VELDRIN_UI_OUT ?? "dist",
    emptyOutDir: true,
    target: "es2022",
    reportCompressedSize: false,
    // The screens behind a click are chunks of their own (src/app/screens.tsx): the start
    // parses only the home screen's code.
  },
  define: {
    __VELDRIN_SITE_DOMAIN__: JSON.stringify(process.env.VELDRIN_SITE_DOMAIN ?? "veldrin.brenhold.com"),
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/test-setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    // ctest runs these beside the C++ suites: a loaded machine must not turn slowness into failures.
    testTimeout: 30_000,
    maxWorkers: 4,
  },
});
