// Configures an installed ENiGMA½ for the door test: the telnet server on
// loopback at a given port, no other server, and the doors menu entries the
// README gives, each behind a command of the doors menu's form.
// usage: node configure_enigma.js ENIGMA_DIR PORT ENTRIES_JSON
// ENTRIES_JSON: [{ command, name, block }], block being the README's menu
// entry (HJSON text, the name of the entry as its key).
'use strict';
const fs = require('fs');
const path = require('path');

const [enigma, port, entriesFile] = process.argv.slice(2);
const hjson = require(path.join(enigma, 'node_modules', 'hjson'));
const configFile = path.join(enigma, 'config', 'config.hjson');
const read = (file) => hjson.parse(fs.readFileSync(file, 'utf8'));
const write = (file, value) => fs.writeFileSync(file, hjson.stringify(value, { quotes: 'strings' }) + '\n');

const config = read(configFile);
config.loginServers.telnet.address = '127.0.0.1';
config.loginServers.telnet.port = Number(port);
for (const server of ['ssh']) config.loginServers[server].enabled = false;
config.loginServers.webSocket.ws.enabled = false;
config.loginServers.webSocket.wss.enabled = false;
config.contentServers = config.contentServers || {};
config.contentServers.web = Object.assign(config.contentServers.web || {}, { http: { enabled: false }, https: { enabled: false } });
config.logging.rotatingFile.level = 'debug';
write(configFile, config);

const menuFile = fs.readdirSync(path.join(enigma, 'config', 'menus')).find((f) => f.endsWith('-doors.hjson'));
const doorsFile = path.join(enigma, 'config', 'menus', menuFile);
const doors = read(doorsFile);
for (const entry of JSON.parse(fs.readFileSync(entriesFile, 'utf8'))) {
  Object.assign(doors.menus, hjson.parse('{' + entry.block + '}'));
  doors.menus.doorsMainMenu.submit.unshift({ value: { command: entry.command }, action: '@menu:' + entry.name });
}
write(doorsFile, doors);

// Every new user goes straight on to the login sequence (the first one
// does anyway), not to a letter to the sysop first.
const newUserFile = doorsFile.replace(/-doors\.hjson$/, '-new_user.hjson');
const newUser = read(newUserFile);
newUser.menus.newUserApplication.next = 'fullLoginSequenceLoginArt';
write(newUserFile, newUser);
// No achievement notices: the board shows them at any moment (after a door
// run of a minute, say) and waits for a key, which no door step expects.
const achievementsFile = path.join(enigma, 'config', 'achievements.hjson');
if (fs.existsSync(achievementsFile)) {
  const achievements = read(achievementsFile);
  achievements.enabled = false;
  write(achievementsFile, achievements);
}
console.log('configured ' + doorsFile);
