# Sourced by test.sh and demo.sh: installs the Debian packages the build needs,
# only those that are missing. A script that needs more lists them in qm_extra_packages.
qm_packages=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev
  libbenchmark-dev libssl-dev zlib1g-dev libtinyxml-dev qt6-base-dev xvfb xauth x11-utils imagemagick
  fonts-wqy-zenhei ${qm_extra_packages[@]+"${qm_extra_packages[@]}"})
qm_missing=()
for p in "${qm_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || qm_missing+=("$p")
done
if [ ${#qm_missing[@]} -gt 0 ]; then
  echo "Installing: ${qm_missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${qm_missing[@]}" >/dev/null
fi
