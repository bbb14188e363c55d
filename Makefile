# Quick start: `make run` and `make test`. Everything else is a detail.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
PACKAGE_BUILD ?= build-package
RELEASE_BUILD ?= build-release
# `make install` puts the program under PREFIX (no root needed for the default).
PREFIX     ?= $(HOME)/.local
JOBS       ?= $(shell nproc)
# WERROR=ON turns warnings into errors (CI sets it); an existing build is reconfigured to match.
WERROR     ?=
# Where setup puts a Node.js of its own when the system's is too old for the page (Debian 12);
# first on PATH, so the page's build, tests and tools run on it.
NODE_DIR   ?= $(BUILD)/node
export PATH := $(abspath $(NODE_DIR))/bin:$(PATH)
# That Node.js trusts only its own list of certificate authorities, Debian's the system's, which
# a network with a TLS-inspecting proxy extends: npm trusts the system's on both.
export NODE_EXTRA_CA_CERTS ?= $(wildcard /etc/ssl/certs/ca-certificates.crt)

CONFIGURE = cmake -S . -G Ninja -Wno-dev $(if $(WERROR),-DVELDRIN_WERROR=$(WERROR))
RECONFIGURE = $(if $(WERROR),cmake -B $(1) -DVELDRIN_WERROR=$(WERROR) >/dev/null)
CXX_FILES = git ls-files -- '*.cpp' '*.hpp'
UI_PACKAGES = ui/node_modules/.package-lock.json

.PHONY: all setup build run test test-sanitize test-tsan fuzz bench format format-check clean \
        install uninstall package package-test release

all: build

setup:
	@scripts/setup $(NODE_DIR)

$(BUILD)/build.ninja:
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: setup $(BUILD)/build.ninja
	$(call RECONFIGURE,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS)

# The program and the page alone: the tests and benchmarks wait for `make test`.
run: setup $(BUILD)/build.ninja
	$(call RECONFIGURE,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target veldrin
	$(BUILD)/app/veldrin

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The program, its desktop entry, icons and metainfo under PREFIX; `make uninstall` removes
# exactly what the last install wrote (the build's install_manifest.txt), never the player's
# history.
install: setup $(BUILD)/build.ninja
	cmake -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(if $(WERROR),-DVELDRIN_WERROR=$(WERROR)) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target veldrin veldrin-desktop-files
	cmake --install $(BUILD)

uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "uninstall: nothing installed from $(BUILD)"; exit 1; }
	@while IFS= read -r f || [ -n "$$f" ]; do rm -f "$$f"; done < $(BUILD)/install_manifest.txt
	@sed -n 's#/\(libexec\|share/doc\)/veldrin/[^/]*$$#/\1/veldrin#p' $(BUILD)/install_manifest.txt \
	  | sort -u | xargs -r rmdir --ignore-fail-on-non-empty
	@rm -f $(BUILD)/install_manifest.txt
	@echo "uninstall: removed"

# The Debian package, built under /usr in its own tree: $(PACKAGE_BUILD)/package/veldrin_*.deb.
$(PACKAGE_BUILD)/build.ninja:
	$(CONFIGURE) -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DVELDRIN_SYSTEM_PACKAGE=ON -DBUILD_TESTING=OFF -DVELDRIN_BENCH=OFF

package: setup $(PACKAGE_BUILD)/build.ninja
	$(call RECONFIGURE,$(PACKAGE_BUILD))
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB
	@ls $(PACKAGE_BUILD)/package/*.deb

# Installs the package, checks what it put in place, removes it again (root; not in `make test`).
package-test: package
	scripts/package-test $(PACKAGE_BUILD)/package/veldrin_*.deb

# A signed release in $(RELEASE_BUILD)/release/: the update archive, its minisign signature and
# latest.json. SIGNING_KEY is the path of the secret key (never kept in the repository);
# UPDATE_PUBKEY, when given, must be its public half. NOTES and RELEASE_URL are optional.
release: setup $(BUILD)/build.ninja
	@test -n "$(SIGNING_KEY)" || { echo "release: name the secret key: make release SIGNING_KEY=path/to/secret.key"; exit 1; }
	cmake --build $(BUILD) -j $(JOBS) --target veldrin-sign
	@VELDRIN_SIGN=$(BUILD)/app/shell/veldrin-sign RELEASE_BUILD=$(RELEASE_BUILD) JOBS=$(JOBS) \
	  WERROR=$(WERROR) scripts/release --key "$(SIGNING_KEY)" \
	  $(if $(UPDATE_PUBKEY),--pubkey "$(UPDATE_PUBKEY)") $(if $(NOTES),--notes "$(NOTES)") \
	  $(if $(RELEASE_URL),--url-base "$(RELEASE_URL)")

$(ASAN_BUILD)/build.ninja:
	$(CONFIGURE) -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDRIN_SANITIZE=ON -DVELDRIN_BENCH=OFF -DVELDRIN_UI=OFF

test-sanitize: setup $(ASAN_BUILD)/build.ninja
	$(call RECONFIGURE,$(ASAN_BUILD))
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The threaded tests under ThreadSanitizer: the pool, the storage's first touch and the solver on
# it, the solve service and a live solve's watch, the solve commands' jobs and the history
# archives and edits from several threads.
TSAN_TESTS = trelvane/trelvane-pool_test trelvane/trelvane-storage_test trelvane/trelvane-solver_test \
             gto-solver/gto-solver-service_test gto-solver/gto-solver-live_solve_test \
             app/veldrin-app-solve_commands_test app/veldrin-app-solve_limits_test \
             app/veldrin-app-archive_test

$(TSAN_BUILD)/build.ninja:
	$(CONFIGURE) -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDRIN_TSAN=ON -DVELDRIN_BENCH=OFF -DVELDRIN_UI=OFF

# Run without address randomisation: g++ 12's ThreadSanitizer cannot place its shadow memory
# under the wide mmap randomisation of recent kernels.
test-tsan: setup $(TSAN_BUILD)/build.ninja
	$(call RECONFIGURE,$(TSAN_BUILD))
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(notdir $(TSAN_TESTS))
	@for t in $(TSAN_TESTS); do echo "test-tsan: $$t"; \
	  TSAN_OPTIONS="suppressions=$(CURDIR)/scripts/tsan.supp" \
	    setarch $$(uname -m) -R $(TSAN_BUILD)/$$t --gtest_brief=1 || exit 1; done

fuzz: setup
	JOBS=$(JOBS) scripts/fuzz

# Page timings (headless Chromium on the built page, fake shell): never part of `make test`.
UI_BENCHES = home_ready hand_round_trip table_long_tasks coach_redraw dashboard_open log_render drill_key_to_grade

bench: build
	$(BUILD)/bench/veldrin-bench $(BENCH_ARGS)
	@for b in $(UI_BENCHES); do VELDRIN_UI_DIST=$(BUILD)/ui/dist node bench/ui/$$b.mjs || exit 1; done
	cd ui && node node_modules/vitest/vitest.mjs bench --run

# clang-format (the repository's .clang-format) over every tracked C++ file and Prettier
# (ui/.prettierrc.json) over the page; the check also runs the page's lint (ESLint,
# ui/eslint.config.js).
format: setup $(UI_PACKAGES)
	$(CXX_FILES) | xargs clang-format -i
	cd ui && node node_modules/prettier/bin/prettier.cjs --write --log-level=warn .

format-check: setup $(UI_PACKAGES)
	@$(CXX_FILES) | xargs clang-format --dry-run --Werror \
	  || { echo "format-check: run 'make format'"; exit 1; }
	@cd ui && node node_modules/eslint/bin/eslint.js . \
	  || { echo "format-check: the page's lint failed"; exit 1; }
	@cd ui && node node_modules/prettier/bin/prettier.cjs --check --log-level=warn . \
	  || { echo "format-check: run 'make format' (the page's Prettier)"; exit 1; }

# The page's packages from the committed lock, for its lint before any build.
$(UI_PACKAGES): ui/package-lock.json
	cd ui && npm ci --no-audit --no-fund --loglevel=error

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(PACKAGE_BUILD) $(RELEASE_BUILD) build-fuzz
