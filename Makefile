# The two commands of the README: `make run` and `make test`.
.PHONY: deps configure build run test bench clean fuzz

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset default >/dev/null

build: configure
	@cmake --build --preset default

run: build
	@build/host/quaylet

test: build
	@ctest --preset default

# The fuzz targets with libFuzzer (clang 14, ASan, UBSan), FUZZ_SECONDS each.
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@tests/fuzz/run build-fuzz

clean:
	rm -rf build build-fuzz
