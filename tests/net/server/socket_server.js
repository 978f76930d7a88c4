// The tests' Socket.IO server on loopback: node socket_server.js --modules DIR [--port N] [--pingInterval MS]
// [--pingTimeout MS]. Prints "listening PORT" once it accepts connections and exits when its standard input
// closes, so it never outlives the test that started it.
'use strict';
const http = require('http');
const path = require('path');

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const { Server } = require(path.join(args.modules, 'socket.io'));

const server = http.createServer();
const io = new Server(server, {
  allowEIO3: true, // older-protocol clients ping; the server answers
  transports: ['websocket'],
  pingInterval: Number(args.pingInterval || 25000),
  pingTimeout: Number(args.pingTimeout || 20000),
});

io.on('connection', (socket) => {
  // Sends the event back.
  socket.on('echo', (data) => socket.emit('echo', data));
  // Acknowledges with what it got.
  socket.on('ask', (data, ack) => {
    if (typeof ack === 'function') ack({ ok: true, got: data === undefined ? null : data });
  });
  // Asks the client for an acknowledgement and reports the answer as an event.
  socket.on('ask-me', () => socket.emit('question', { q: 'ready?' }, (answer) => socket.emit('answered', answer)));
});

server.listen(Number(args.port || 0), '127.0.0.1', () => {
  process.stdout.write('listening ' + server.address().port + '\n');
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
