// Points the openai package at the chat-completion stand-in and prints what the client made of
// its replies: the stand-in's reply shape must be one the client accepts.
import OpenAI from "openai";

const client = new OpenAI({ apiKey: "sk-test", baseURL: process.argv[2] });
const single = await client.chat.completions.create({
  model: "local-model",
  stream: false,
  messages: [
    { role: "system", content: "Translate." },
    { role: "user", content: "Hello world" },
  ],
});
const batch = await client.chat.completions.create({
  model: "local-model",
  stream: false,
  messages: [
    { role: "system", content: "The user message is a JSON array of 2 strings" },
    { role: "user", content: JSON.stringify(["a", "b"]) },
  ],
});
const models = [];
for await (const model of client.models.list()) {
  models.push(model.id);
}
console.log(JSON.stringify({
  single: JSON.parse(single.choices[0].message.content),
  batch: JSON.parse(batch.choices[0].message.content),
  finish: single.choices[0].finish_reason,
  models,
}));
