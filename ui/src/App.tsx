import { AppToaster } from "../shell";

export function App() {
  return (
    <>
      <div>Parvel 2</div>
      <AppToaster />
    </>
  );
}
