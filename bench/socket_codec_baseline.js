// The baseline of the event socket's codec benchmark: npm socket.io-parser (with engine.io-parser for the
// transport digit, as a Socket.IO peer does it) on the same packets, timed inside node.
//   node socket_codec_baseline.js MODULES_DIR PACKETS_FILE ROUNDS
// PACKETS_FILE holds a JSON array of packet texts. Prints one JSON line:
//   {"packets": N, "encodeSeconds": …, "decodeSeconds": …}, N = packets encoded (and decoded) in each loop.
'use strict';
const fs = require('fs');
const path = require('path');

const [modules, packetsFile, roundsText] = process.argv.slice(2);
const engine = require(path.join(modules, 'engine.io-parser'));
const socket = require(path.join(modules, 'socket.io-parser'));

const texts = JSON.parse(fs.readFileSync(packetsFile, 'utf8'));
const rounds = Number(roundsText);

const decoder = new socket.Decoder();
let decoded = null;
decoder.on('decoded', (p) => { decoded = p; });

// What a peer does with one received text: the transport packet, then the message packet inside.
function decode(text) {
  const packet = engine.decodePacket(text);
  if (packet.type === 'message') {
    decoder.add(packet.data);
    return decoded;
  }
  if (packet.type === 'open') return JSON.parse(packet.data);
  return packet;
}

const encoder = new socket.Encoder();
function encode(item) {
  let out = null;
  if (item.message) {
    engine.encodePacket({ type: 'message', data: encoder.encode(item.message)[0] }, false, (t) => { out = t; });
  } else {
    engine.encodePacket(item.transport, false, (t) => { out = t; });
  }
  return out;
}

const items = texts.map((text) => {
  const packet = engine.decodePacket(text);
  if (packet.type === 'message') {
    decoder.add(packet.data);
    return { message: decoded };
  }
  return { transport: packet };
});

let sink = 0;
for (let i = 0; i < 2000; ++i) for (const t of texts) sink += decode(t) ? 1 : 0;  // warm-up
let start = process.hrtime.bigint();
for (let r = 0; r < rounds; ++r) for (const t of texts) sink += decode(t) ? 1 : 0;
const decodeSeconds = Number(process.hrtime.bigint() - start) / 1e9;

for (let i = 0; i < 2000; ++i) for (const it of items) sink += encode(it).length;
start = process.hrtime.bigint();
for (let r = 0; r < rounds; ++r) for (const it of items) sink += encode(it).length;
const encodeSeconds = Number(process.hrtime.bigint() - start) / 1e9;

process.stdout.write(JSON.stringify({ packets: rounds * texts.length, encodeSeconds, decodeSeconds, sink }) + '\n');
