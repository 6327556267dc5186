# Shared by the scripts: installs what is missing, configures, checks test runs.

set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc)"

PACKAGES=(
    juce-modules-source libjack-jackd2-dev jackd2 libasound2-dev libfreetype-dev
    libgtest-dev libbenchmark-dev cmake g++ make pkg-config xvfb xauth fonts-dejavu-core
    # The settings folder tests give folders access control lists with setfacl.
    acl
    # scripts/fuzz builds with clang and its libFuzzer.
    clang libclang-rt-14-dev
)

install_missing_packages()
{
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done

    if [ "${#missing[@]}" -eq 0 ]; then
        return
    fi

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo > /dev/null; then
            echo "Missing packages: ${missing[*]}" >&2
            echo "Install them as root (apt-get install ${missing[*]}), or install sudo, and run this again." >&2
            exit 1
        fi
        sudo=(sudo)
    fi

    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    # jackd2 asks about real-time priority while installing; keep the default. sudo
    # resets the environment, so the front end is set through env.
    echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo[@]}" debconf-set-selections
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure BUILD_DIR [cmake args...]
configure()
{
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@" > "$dir.configure.log" 2>&1 \
        || { cat "$dir.configure.log"; return 1; }
}

# check_ctest_log LOG: a green ctest run counts only when tests ran and every one of
# them ran to the end: none skipped, disabled or not run.
check_ctest_log()
{
    local log="$1" count
    if grep -Eq '\*\*\*(Skipped|Not Run)|\((Skipped|Disabled|Not Run)\)' "$log"; then
        echo "FAILED: tests that did not run, in $log:"
        grep -E '\*\*\*(Skipped|Not Run)|\((Skipped|Disabled|Not Run)\)' "$log"
        return 1
    fi
    count="$(sed -nE 's/.* tests failed out of ([0-9]+)$/\1/p' "$log" | tail -n 1)"
    if [ "${count:-0}" -eq 0 ]; then
        echo "FAILED: no test ran, in $log"
        return 1
    fi
}
