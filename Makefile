# The two commands a person needs: `make run` and `make test`.
.PHONY: deps run test bench fuzz e2e clean

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 20
# The backup import check is the largest parser of outside bytes: it gets minutes, not seconds.
ARCHIVE_FUZZ_SECONDS ?= 180

deps:
	./scripts/install-deps

run: deps
	cmake --preset release >/dev/null
	cmake --build --preset release --target brindlery -j $(JOBS)
	./build/release/src/brindlery $(ARGS)

test: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	@set -e; for b in build/release/bench/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; "$$b" --benchmark_min_time=0.2; done

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target fuzzers
	@set -e; for f in build/fuzz/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; echo "== $$f"; name=$$(basename $$f | sed 's/^fuzz_//'); \
	  work=build/fuzz/corpus/$$name; mkdir -p $$work; \
	  if [ -d fuzz/corpus/$$name ]; then cp -n fuzz/corpus/$$name/* $$work/ 2>/dev/null || true; fi; \
	  seconds=$(FUZZ_SECONDS); if [ $$name = archive_restore ]; then seconds=$(ARCHIVE_FUZZ_SECONDS); fi; \
	  "$$f" -max_total_time=$$seconds -rss_limit_mb=2048 $$work; done

clean:
	rm -rf build
