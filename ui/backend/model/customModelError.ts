// Problems of a user's own model code or configuration: a custom task meeting one fails at once.

export class CustomModelError extends Error {
  override readonly name = "CustomModelError";
}
