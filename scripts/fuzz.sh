#!/usr/bin/env bash
# Builds one fuzz target with clang and libFuzzer (in build-fuzz/) and runs
# it for a number of seconds:
#
#     bash scripts/fuzz.sh TARGET SECONDS [extra libFuzzer options]
#
# TARGET is a name of fuzz/CMakeLists.txt (dicom_file, dicom_image, dicomdir, video_stream,
# j2k_fragment, streamed_image, person_name, charset, preference_items, preference_file,
# xml_pdoc, localisation, script_json, report_names, print_replies,
# export_settings).  The corpus grows in build-fuzz/corpus/TARGET from
# the committed seeds (fuzz/seeds/TARGET, fuzz/crashers/TARGET) and, for the
# DICOM targets, pydicom's test files read in place.  A crash is written to
# build-fuzz/artifacts/TARGET/; once fixed, commit it under
# fuzz/crashers/TARGET/ so that CI replays it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2

bash scripts/setup.sh
build_dir=${VEMI_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVEMI_FUZZ=ON -DVEMI_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target "vemi_fuzz_$target" --parallel "${VEMI_FUZZ_JOBS:-$(nproc)}"

corpus="$build_dir/corpus/$target"
artifacts="$build_dir/artifacts/$target"
mkdir -p "$corpus" "$artifacts"
seeds=()
for folder in "fuzz/seeds/$target" "fuzz/crashers/$target"; do
  [ -d "$folder" ] && seeds+=("$folder")
done
case "$target" in
  dicom_file|dicom_image|dicomdir)
    pydicom=/usr/lib/python3/dist-packages/pydicom/data/test_files
    [ -d "$pydicom" ] && seeds+=("$pydicom")
    [ -d "$pydicom/dicomdirtests" ] && seeds+=("$pydicom/dicomdirtests")
    ;;
esac

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1:malloc_limit_mb=1100}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
exec "$build_dir/fuzz/vemi_fuzz_$target" "$corpus" "${seeds[@]}" \
  -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=25 -max_len=262144 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$@"
