#!/usr/bin/env bash
# Installs ENiGMA½ from its source archives into a folder of the build, for
# the test that runs the door under it. Kept between runs: installed again
# only when the archives or this script change.
# usage: install_enigma.sh SOURCES DEST
set -euo pipefail
src=$(cd "$1" && pwd)
dest=$2
# What the BBS and the test need of Debian: Node.js with npm (a Node.js that
# brings its own npm is kept), a compiler for its native modules, pyte for
# the callers' screens, ip and unshare for the network namespace.
need=()
command -v node >/dev/null 2>&1 || need+=(nodejs)
command -v npm >/dev/null 2>&1 || need+=(npm)
command -v g++ >/dev/null 2>&1 || need+=(build-essential)
command -v make >/dev/null 2>&1 || need+=(make)
[ -x /usr/bin/python3 ] || need+=(python3)
/usr/bin/python3 -c 'import pyte' >/dev/null 2>&1 || need+=(python3-pyte)
command -v ip >/dev/null 2>&1 || need+=(iproute2)
command -v unshare >/dev/null 2>&1 || need+=(util-linux)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  $SUDO apt-get install -y "${need[@]}"
fi
stamp=$(cat "$0" "$src"/enigma-bbs-*.tar.gz "$src"/telnet-socket-*.tar.gz "$src"/node-buffers-*.tar.gz | sha256sum | cut -c1-16)
if [ -f "$dest/installed" ] && [ "$(cat "$dest/installed")" = "$stamp" ]; then
  echo "ENiGMA½ already installed in $dest"
  exit 0
fi
rm -rf "$dest"
mkdir -p "$dest"
for archive in "$src"/enigma-bbs-*.tar.gz "$src"/telnet-socket-*.tar.gz "$src"/node-buffers-*.tar.gz; do
  tar -xzf "$archive" -C "$dest"
done
cd "$dest"
# The registry lacks the versions these ask for: the telnet layer and its
# buffers come from the archives, the FAT driver one version back. The
# lock file pins the missing versions; the development tools are not needed.
# The avatar generator's image library is taken in a version whose build of
# libvips comes from the registry (the old one downloads it elsewhere).
node - <<'JS'
const fs = require('fs');
const edit = (file, change) => {
  const pkg = JSON.parse(fs.readFileSync(file, 'utf8'));
  change(pkg);
  fs.writeFileSync(file, JSON.stringify(pkg, null, 2) + '\n');
};
edit('telnet-socket/package.json', (p) => { p.dependencies.buffers = 'file:../node-buffers'; });
edit('enigma-bbs/package.json', (p) => {
  p.dependencies['telnet-socket'] = 'file:../telnet-socket';
  p.dependencies['fatfs-volume-driver'] = '0.0.4';
  p.overrides = { buffers: 'file:../node-buffers', sharp: '0.33.5' };
  delete p.devDependencies;
  delete p.scripts.prepare;
});
JS
rm -f enigma-bbs/package-lock.json
cd enigma-bbs
npm_config_nodedir=/usr npm install --install-links --no-audit --no-fund --loglevel=error
echo "$stamp" > "$dest/installed"
echo "ENiGMA½ installed in $dest"
